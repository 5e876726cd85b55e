// The real `klondike --headless --autoplay` from start to end: every run ends by itself with the
// bot's line, a fixed seed gives the same game, --frames can stop it first, and a saved frame is
// still drawn although the run draws nothing else.
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "tests/desktop/ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using desktop_testing::ProgramRun;

class AutoplayRunTest : public testing::Test {
protected:
    // Runs the program in the test's directory with a settings store of its own (`store`), so
    // that no run resumes another's game; `args` are more words of its command line.
    ProgramRun run(const std::string& store, const std::string& args) {
        std::vector<std::string> command = {KLONDIKE_BINARY, "--headless", "--autoplay",
                                            "--data-dir", store};
        std::istringstream words(args);
        for (std::string word; words >> word;) {
            command.push_back(word);
        }
        return desktop_testing::runProgram(dir.path(), command);
    }

    desktop_testing::RunDirectory dir{"autoplay"};
};

const std::regex kFinished(R"(autoplay: (won|stuck) moves=\d+ time=\d+\.\d)");

TEST_F(AutoplayRunTest, EveryDealOfSeedsOneToFiftyEndsWonOrStuck) {
    int won = 0;
    int stuck = 0;
    for (int seed = 1; seed <= 50; ++seed) {
        const std::string name = std::to_string(seed);
        const ProgramRun r = run("store" + name, "--seed " + name);
        const std::string last = r.lastLine();
        std::smatch outcome;
        EXPECT_EQ(r.exitCode, 0) << "seed " << seed;
        if (!std::regex_match(last, outcome, kFinished)) {
            ADD_FAILURE() << "seed " << seed << " ended with \"" << last << "\"";
            continue;
        }
        (outcome[1] == "won" ? won : stuck) += 1;
    }
    std::cout << "draw-one seeds 1..50: " << won << " won, " << stuck << " stuck\n";
    RecordProperty("won", won);
    RecordProperty("stuck", stuck);
    EXPECT_GE(won, 1);
}

TEST_F(AutoplayRunTest, AFixedSeedRepeatsItsGameAndFramesStopItEarly) {
    // A scaled view (1080 x 1920 pixels for 900 x 1600 units) on the way from cards to pixels.
    const ProgramRun first = run("a", "--size 1080x1920 --seed 7");
    const ProgramRun second = run("b", "--size 1080x1920 --seed 7");
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(std::regex_match(first.lastLine(), kFinished)) << first.lastLine();
    EXPECT_EQ(first.lastLine(), second.lastLine());

    const ProgramRun stopped = run("c", "--seed 7 --frames 200");
    EXPECT_EQ(stopped.exitCode, 0);
    EXPECT_TRUE(std::regex_match(stopped.lastLine(),
                                 std::regex(R"(autoplay: stopped moves=\d+ time=3\.\d)")))
        << stopped.lastLine();
}

TEST_F(AutoplayRunTest, TheSavedLastFrameIsDrawn) {
    const ProgramRun r = run("store", "--seed 3 --size 360x640 --screenshot last.png");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(std::regex_match(r.lastLine(), kFinished)) << r.lastLine();

    std::ifstream file(dir / "last.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    engine::Image shot;
    engine::sdl::SdlImageCodec().decode(bytes, shot);
    ASSERT_EQ(shot.width, 360);
    ASSERT_EQ(shot.height, 640);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < shot.pixels.size() && colours.size() < 100; i += 4) {
        colours.insert(shot.pixels[i] | shot.pixels[i + 1] << 8 | shot.pixels[i + 2] << 16);
    }
    EXPECT_GE(colours.size(), 100u) << "the table with its cards is not one flat picture";

    // Counted before the screenshot: not one of the frames that nobody saw was drawn.
    EXPECT_NE(r.err.find(" frames run, 0 drawn"), std::string::npos) << r.err;
}

} // namespace
