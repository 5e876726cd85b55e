#include "desktop/ScriptRunner.h"

#include "desktop/Script.h"
#include "desktop/ScriptHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using desktop::Script;
using desktop::ScriptCommand;
using desktop::ScriptRunner;

// Writes down every call, each with the number of the frame boundary it came at.
class RecordingHost : public desktop::ScriptHost {
public:
    void touchBegin(float x, float y) override { note("begin", x, y); }
    void touchMove(float x, float y) override { note("move", x, y); }
    void touchEnd(float x, float y) override { note("end", x, y); }
    bool saveScreenshot(const std::string& file) override {
        calls.push_back(at() + "screenshot " + file);
        return !unwritable.contains(file);
    }
    void resizeSurface(int width, int height) override {
        calls.push_back(at() + "resize " + std::to_string(width) + " " + std::to_string(height));
    }
    void enterBackground() override { calls.push_back(at() + "background"); }
    void enterForeground() override { calls.push_back(at() + "foreground"); }
    void quit() override { calls.push_back(at() + "quit"); }

    int boundary = 0;
    std::vector<std::string> calls;
    std::set<std::string> unwritable;

private:
    std::string at() const { return std::to_string(boundary) + ": "; }
    void note(const char* what, float x, float y) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %g %g", what, x, y);
        calls.push_back(at() + text);
    }
};

ScriptRunner runnerFor(const char* text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(Script::parse(text, commands, error)) << error;
    return ScriptRunner(std::move(commands));
}

// Plays boundaries until the script is finished; returns how many frames ran in between.
int playToEnd(ScriptRunner& runner, RecordingHost& host, int limit = 100) {
    int frames = 0;
    for (; frames < limit; ++frames) {
        host.boundary = frames;
        runner.atFrameBoundary(host);
        if (runner.isFinished()) {
            return frames;
        }
    }
    ADD_FAILURE() << "script did not finish";
    return frames;
}

TEST(ScriptRunnerTest, PlaysCommandsAtFrameBoundariesAsAPersonWould) {
    ScriptRunner runner = runnerFor("tap 10 20\n"
                                    "wait 2\n"
                                    "drag 0 0 30 60 3\n"
                                    "screenshot a.png\n"
                                    "resize 300 400\n"
                                    "background\n"
                                    "foreground\n"
                                    "tap 5 5\n");
    RecordingHost host;
    const int frames = playToEnd(runner, host);
    const std::vector<std::string> expected = {
        // A tap is held for one frame.
        "0: begin 10 20", "1: end 10 20",
        // wait 2 lets boundaries 2 and 3 pass untouched.
        // The drag's moves end exactly on its end point, then the finger lifts.
        "4: begin 0 0", "5: move 10 20", "6: move 20 40", "7: move 30 60", "8: end 30 60",
        // Commands that take no frame follow at the same boundary as the next one.
        "9: screenshot a.png", "9: resize 300 400", "9: background", "9: foreground",
        "9: begin 5 5", "10: end 5 5"};
    EXPECT_EQ(host.calls, expected);
    // The frame after the last release runs; then the script is over.
    EXPECT_EQ(frames, 11);
}

TEST(ScriptRunnerTest, QuitEndsTheScriptAtOnce) {
    ScriptRunner runner = runnerFor("wait 1\nquit\ntap 1 1\n");
    RecordingHost host;
    playToEnd(runner, host);
    EXPECT_EQ(host.calls, std::vector<std::string>{"1: quit"});
}

TEST(ScriptRunnerTest, AnEmptyScriptIsFinishedBeforeItStarts) {
    ScriptRunner runner = runnerFor("# nothing to do\n");
    EXPECT_TRUE(runner.isFinished());
    RecordingHost host;
    runner.atFrameBoundary(host);
    EXPECT_TRUE(host.calls.empty());
}

TEST(ScriptRunnerTest, AScreenshotThatCannotBeWrittenIsReportedWithItsLine) {
    ScriptRunner runner = runnerFor("screenshot good.png\nwait 1\nscreenshot /full/bad.png\n");
    RecordingHost host;
    host.unwritable.insert("/full/bad.png");
    playToEnd(runner, host);
    EXPECT_EQ(runner.getFailures(),
              std::vector<std::string>{"script:3: cannot write \"/full/bad.png\""});
}

} // namespace
