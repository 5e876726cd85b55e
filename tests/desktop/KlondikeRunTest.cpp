// Runs the real `klondike` program as a player or a script would, and checks what it leaves
// behind: its exit code, its messages and the frames it saved.
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "tests/desktop/ProgramRun.h"
#include "tests/support/ColorMatch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using desktop_testing::countLines;
using desktop_testing::ProgramRun;
using desktop_testing::readFile;

// Each test runs the program in a scratch directory of its own, with its own settings store.
class KlondikeRunTest : public testing::Test {
protected:
    // `environment` entries are set (or unset, for a null value) in the program's environment.
    // `whileRunning` is called every 20 ms with the program's pid and its messages so far.
    ProgramRun run(std::vector<std::string> args,
                   const desktop_testing::Environment& environment = {},
                   const desktop_testing::WhileRunning& whileRunning = {},
                   const std::string& program = KLONDIKE_BINARY) {
        args.insert(args.begin(), program);
        return desktop_testing::runProgram(dir.path(), std::move(args), environment, whileRunning);
    }

    void writeScript(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }

    // The saved frame, decoded; empty when it is missing or not a PNG.
    engine::Image loadPng(const std::string& name) {
        const std::string bytes = readFile(dir / name);
        engine::Image image;
        engine::sdl::SdlImageCodec().decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                            image);
        return image;
    }

    static std::size_t colourCount(const engine::Image& image) {
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < image.pixels.size() && colours.size() < 1000; i += 4) {
            colours.insert(image.pixels[i] | image.pixels[i + 1] << 8 | image.pixels[i + 2] << 16);
        }
        return colours.size();
    }

    desktop_testing::RunDirectory dir{"run"};
};

constexpr const char* kBackgroundLine = "applicationDidEnterBackground";

TEST_F(KlondikeRunTest, AHeadlessRunSavesItsLastFrameAndGoesToTheBackgroundOnce) {
    const ProgramRun r =
        run({"--headless", "--frames", "120", "--screenshot", "last.png", "--data-dir", "data"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const engine::Image shot = loadPng("last.png");
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 1280);
    EXPECT_GT(colourCount(shot), 1u) << "the frame is one flat colour";
    // The end of the run suspends the app, as a phone does before the process goes.
    EXPECT_EQ(countLines(r.err, kBackgroundLine), 1) << r.err;
}

// The Java side's banner is a band 50 pixels high at the foot of a 720 x 1280 window; the program
// draws it as a dark strip, and the table keeps above it. Without a banner the foot is table.
TEST_F(KlondikeRunTest, TheBannerBandIsDrawnAtTheFootUnlessThereIsNoBanner) {
    const engine::Color4B strip{34, 38, 36, 255};
    auto pixel = [](const engine::Image& image, int x, int y) {
        const auto* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
        return engine::Color4B{p[0], p[1], p[2], p[3]};
    };
    for (const bool banner : {true, false}) {
        SCOPED_TRACE(banner ? "with the banner" : "with --no-banner");
        std::vector<std::string> args = {"--headless", "--frames",   "10",
                                         "--size",     "720x1280",   "--screenshot",
                                         "foot.png",   "--data-dir", "data"};
        if (!banner) {
            args.push_back("--no-banner");
        }
        const ProgramRun r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const engine::Image shot = loadPng("foot.png");
        ASSERT_EQ(shot.height, 1280);
        for (const int x : {10, 710}) {
            for (const int y : {1235, 1275}) {
                EXPECT_EQ(test_support::colorNear(pixel(shot, x, y), strip, 6), banner)
                    << "at (" << x << ", " << y << ")";
            }
        }
        EXPECT_FALSE(test_support::colorNear(pixel(shot, 10, 1222), strip, 6)) << "above the band";
    }
}

TEST_F(KlondikeRunTest, AHeadlessScriptPlaysToItsEndWithResizeAndLifecycle) {
    writeScript("play.txt", "# resize mid-game, leave and come back\n"
                            "wait 2\n"
                            "screenshot before.png\n"
                            "resize 300 500\n"
                            "wait 1\n"
                            "screenshot after.png\n"
                            "background\n"
                            "foreground\n"
                            "tap 150 250\n"
                            "drag 20 400 280 100 4\n");
    const ProgramRun r =
        run({"--headless", "--size", "360x640", "--script", "play.txt", "--data-dir", "data"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const engine::Image before = loadPng("before.png");
    EXPECT_EQ(before.width, 360);
    EXPECT_EQ(before.height, 640);
    const engine::Image after = loadPng("after.png");
    EXPECT_EQ(after.width, 300);
    EXPECT_EQ(after.height, 500);
    EXPECT_GT(colourCount(after), 1u) << "nothing drawn after the resize";
    // Once by the script, once more at the end, after it came back.
    EXPECT_EQ(countLines(r.err, kBackgroundLine), 2) << r.err;
}

TEST_F(KlondikeRunTest, ResizeLinesInARowReachTheAppAsOneChangeToTheLastSize) {
    writeScript("resize.txt", "wait 10\n"
                              "resize 300 500\n"
                              "resize 480 800\n"
                              "resize 360 640\n"
                              "wait 200\n"
                              "screenshot after.png\n");
    const ProgramRun r =
        run({"--headless", "--size", "720x1280", "--script", "resize.txt", "--data-dir", "data"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(countLines(r.err, "applicationScreenSizeChanged: ("), 1) << r.err;
    EXPECT_EQ(countLines(r.err, "applicationScreenSizeChanged: (360, 640)"), 1) << r.err;
    const engine::Image after = loadPng("after.png");
    EXPECT_EQ(after.width, 360);
    EXPECT_EQ(after.height, 640);
    EXPECT_GT(colourCount(after), 1u);
}

// A script that lets the deal land, then draws from the stock `draws` times (each a move), shoots
// `shot` and ends with `quit`. At 720 x 1280 the stock lies at the top right.
std::string drawsScript(int draws, const std::string& shot) {
    std::string script = "wait 200\n";
    for (int i = 0; i < draws; ++i) {
        script += "tap 655 146\nwait 30\n";
    }
    return script + "screenshot " + shot + "\nquit\n";
}

// The suspended game in a run's settings store, parsed; null when none is kept.
nlohmann::json keptGame(const fs::path& dataDir) {
    const auto settings = nlohmann::json::parse(readFile(dataDir / "settings.json"), nullptr,
                                                /*allow_exceptions=*/false);
    if (!settings.is_object() || !settings.value("existpause", false)) {
        return nullptr;
    }
    return nlohmann::json::parse(settings.value("pause", std::string()), nullptr, false);
}

// Two frames of one size whose channels differ by at most `step`.
bool nearlyEqual(const engine::Image& a, const engine::Image& b, int step) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (std::abs(int(a.pixels[i]) - int(b.pixels[i])) > step) {
            return false;
        }
    }
    return true;
}

nlohmann::json withoutTime(nlohmann::json game) {
    if (game.is_object()) {
        game.erase("sc_time");
    }
    return game;
}

// A game of six moves or more is suspended when the program ends and the next run on the same
// data comes back to it exactly, drawn as it was left, with undo taking back the moves made
// before the close; a game of fewer moves is not kept.
TEST_F(KlondikeRunTest, AGameOfSixMovesComesBackInTheNextRunWithItsUndo) {
    const std::vector<std::string> common = {"--headless", "--seed", "3", "--size", "720x1280"};
    auto play = [&](const std::string& data, const std::string& script) {
        writeScript(data + ".txt", script);
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--data-dir", data, "--script", data + ".txt"});
        const ProgramRun r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    };
    play("five", drawsScript(5, "five.png"));
    EXPECT_TRUE(keptGame(dir / "five").is_null()) << readFile(dir / "five" / "settings.json");

    play("six", drawsScript(6, "six.png"));
    const nlohmann::json six = keptGame(dir / "six");
    ASSERT_TRUE(six.is_object()) << readFile(dir / "six" / "settings.json");
    EXPECT_EQ(six.value("historyCount", 0), 6);

    play("eight", drawsScript(8, "eight.png"));
    const nlohmann::json eight = keptGame(dir / "eight");
    ASSERT_TRUE(eight.is_object());
    EXPECT_EQ(eight.value("historyCount", 0), 8);

    // The next run shows the table as the last one left it, time and count included, and keeps
    // it as it was when it ends at once.
    play("eight", "wait 5\nscreenshot back.png\nquit\n");
    const engine::Image left = loadPng("eight.png");
    ASSERT_GT(left.width, 0);
    // The shadows under the cards blend once instead of move by move: a step of 1 may differ.
    EXPECT_TRUE(nearlyEqual(loadPng("back.png"), left, 1)) << "the table is not drawn as it was";
    EXPECT_EQ(withoutTime(keptGame(dir / "eight")), withoutTime(eight));

    // Two undos (the undo button, at the right of the menu bar over the banner band) lead to the
    // table of six moves.
    play("eight", "wait 30\ntap 655 1200\nwait 30\ntap 655 1200\nwait 30\nquit\n");
    const nlohmann::json undone = keptGame(dir / "eight");
    ASSERT_TRUE(undone.is_object()) << readFile(dir / "eight" / "settings.json");
    // The clock ran on through the runs.
    EXPECT_GT(undone.value("sc_time", 0.0), eight.value("sc_time", 0.0));
    EXPECT_EQ(withoutTime(undone), withoutTime(six));
}

// Size changes a frame or a few apart, each before the banner's box for the one before has come
// back: the table built at the end is the same game, as a run without them leaves it.
TEST_F(KlondikeRunTest, ResizesInQuickSuccessionKeepTheGame) {
    std::string script = drawsScript(6, "six.png");
    script.insert(script.rfind("quit"),
                  "resize 600 1000\nwait 1\nresize 480 800\nwait 3\nresize 720 1280\nwait 60\n");
    writeScript("plain.txt", drawsScript(6, "plain.png"));
    writeScript("resized.txt", script);
    for (const char* name : {"plain", "resized"}) {
        const ProgramRun r = run({"--headless", "--seed", "3", "--size", "720x1280", "--data-dir",
                                  name, "--script", std::string(name) + ".txt"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const nlohmann::json plain = keptGame(dir / "plain");
    ASSERT_TRUE(plain.is_object());
    const nlohmann::json resized = keptGame(dir / "resized");
    ASSERT_TRUE(resized.is_object())
        << "the game was lost: " << readFile(dir / "resized" / "settings.json");
    EXPECT_EQ(withoutTime(resized), withoutTime(plain));
}

// The bot wins seed 15 in about 36 s of play. The won table is built again at a new size with the
// win's label in full, and is not kept when the program ends; the win is counted once.
TEST_F(KlondikeRunTest, AWonGameIsKeptAcrossAResizeButNotAcrossTheEnd) {
    // The bot has won well before the resize; no ad comes to cover the table.
    writeScript("won.txt", "wait 7200\nresize 600 1000\nwait 120\nscreenshot won.png\n");
    const ProgramRun r = run({"--headless", "--seed", "15", "--autoplay", "--no-ads", "--size",
                              "720x1280", "--script", "won.txt", "--data-dir", "data"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.out.find("autoplay: won"), std::string::npos) << r.out;
    const engine::Image shot = loadPng("won.png");
    ASSERT_EQ(shot.width, 600);
    // The label's glowing yellow letters.
    int yellow = 0;
    for (std::size_t i = 0; i + 3 < shot.pixels.size(); i += 4) {
        yellow += shot.pixels[i] > 200 && shot.pixels[i + 1] > 200 && shot.pixels[i + 2] < 120;
    }
    EXPECT_GT(yellow, 2000) << "no label of the win after the resize";
    EXPECT_TRUE(keptGame(dir / "data").is_null());
    const auto settings = nlohmann::json::parse(readFile(dir / "data" / "settings.json"));
    EXPECT_EQ(settings.value("wincount0", 0), 1);
    EXPECT_EQ(settings.value("playcount0", 0), 1);
}

TEST_F(KlondikeRunTest, ABadScriptLineStopsTheRunBeforeItsFirstLine) {
    writeScript("bad.txt", "screenshot early.png\nwait 1\ntap 1\n");
    const ProgramRun r = run({"--headless", "--script", "bad.txt", "--data-dir", "data"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("script:3:"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "early.png"));
}

TEST_F(KlondikeRunTest, AScriptWithoutCommandsEndsAHeadlessRunAtOnce) {
    for (const char* text : {"", "# only a comment\n\n   # and another\n"}) {
        SCOPED_TRACE(text);
        writeScript("empty.txt", text);
        const ProgramRun r = run({"--headless", "--script", "empty.txt", "--data-dir", "data"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(countLines(r.err, kBackgroundLine), 1) << r.err;
    }
}

// A second program on a data directory in use would write its statistics over the first's.
TEST_F(KlondikeRunTest, ASecondProgramOnADataDirectoryInUseSaysSoAndExits) {
    int secondStatus = -1;
    bool tried = false;
    const std::string second = std::string("'") + KLONDIKE_BINARY +
                               "' --headless --frames 2 --data-dir data 2> second.txt";
    const ProgramRun first =
        run({"--headless", "--size", "200x300", "--data-dir", "data"}, {},
            [&](pid_t pid, const std::string& err) {
                if (!tried && err.find("applicationDidFinishLaunching") != std::string::npos) {
                    tried = true;
                    secondStatus =
                        std::system(("cd '" + dir.path().string() + "' && " + second).c_str());
                    ::kill(pid, SIGTERM);
                }
            });
    ASSERT_TRUE(tried) << first.err;
    EXPECT_EQ(first.exitCode, 0) << first.err;
    ASSERT_TRUE(WIFEXITED(secondStatus));
    EXPECT_EQ(WEXITSTATUS(secondStatus), 3);
    const std::string secondErr = readFile(dir / "second.txt");
    EXPECT_EQ(countLines(secondErr, "is in use by another klondike"), 1) << secondErr;
    EXPECT_EQ(countLines(secondErr, "applicationDidFinishLaunching"), 0) << secondErr;

    // Once the first has ended, the directory is free again.
    const ProgramRun third = run({"--headless", "--frames", "2", "--data-dir", "data"});
    EXPECT_EQ(third.exitCode, 0) << third.err;
}

TEST_F(KlondikeRunTest, TheLockOfAKilledProgramDoesNotBlockTheNextOne) {
    const ProgramRun killed =
        run({"--headless", "--size", "200x300", "--data-dir", "data"}, {},
            [](pid_t pid, const std::string& err) {
                if (err.find("applicationDidFinishLaunching") != std::string::npos) {
                    ::kill(pid, SIGKILL);
                }
            });
    EXPECT_EQ(killed.exitCode, -1);
    ASSERT_TRUE(fs::exists(dir / "data/klondike.lock"));
    const ProgramRun next = run({"--headless", "--frames", "2", "--data-dir", "data"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(countLines(next.err, "in use"), 0) << next.err;
}

// The part of a frame that shows the waste, as RGBA rows.
std::vector<std::uint8_t> wasteOf(const engine::Image& image) {
    // At 540 x 960 (one pixel per scene unit) the three fanned places of draw-three span
    // x 316..447 and the single place of draw-one lies inside them; the top row is 110 high.
    constexpr int kLeft = 310, kRight = 455, kTop = 50, kBottom = 170;
    std::vector<std::uint8_t> rows;
    if (image.width < kRight || image.height < kBottom) {
        return rows;
    }
    for (int y = kTop; y < kBottom; ++y) {
        const auto* row = image.pixels.data() + (static_cast<std::size_t>(y) * image.width) * 4;
        rows.insert(rows.end(), row + kLeft * 4, row + kRight * 4);
    }
    return rows;
}

// Draws from the stock at 540 x 960: the whole stock, then for every offset the waste turned over
// and drawn from that many frames later (in draw-one twice, 4 frames apart), and a shot of the
// waste once everything has come to rest. With `rested`, every draw waits until the turn-over has
// settled instead, which gives the same piles. The shots go to `folder`.
std::string wasteScript(bool draw3, const std::vector<int>& offsets, bool rested,
                        const std::string& folder) {
    const std::string tap = "tap 491 110\n"; // the stock
    const int perPass = draw3 ? 8 : 24;
    std::string script = "wait 150\nscreenshot " + folder + "/empty.png\n" + tap +
                         "wait 60\nscreenshot " + folder + "/ref.png\n";
    for (int i = 1; i < perPass; ++i) {
        script += tap + "wait 1\n";
    }
    for (int offset : offsets) {
        script += "wait 20\n" + tap; // the turn-over
        script += "wait " + std::to_string(rested ? 60 : offset) + "\n" + tap;
        if (!draw3) {
            script += "wait " + std::to_string(rested ? 60 : 4) + "\n" + tap;
        }
        script += "wait 60\nscreenshot " + folder + "/shot" + std::to_string(offset) + ".png\n";
        for (int i = draw3 ? 1 : 2; i < perPass; ++i) {
            script += tap + "wait 1\n";
        }
    }
    return script;
}

// Cards that land one after another in the waste draw in pile order, however their moves overlap:
// a draw soon after the waste was turned over shows the waste's top card on top. In draw-three
// every pass's first draw shows the same three cards as the first draw of the game; in draw-one
// each shot matches the same taps played with the draws well after the turn-over.
TEST_F(KlondikeRunTest, TheWastesTopCardIsDrawnOnTopAfterQuickDrawsFollowingATurnOver) {
    struct Mode {
        const char* name;
        bool draw3;
        std::vector<int> offsets;
    };
    std::vector<int> everyOther;
    for (int offset = 0; offset <= 40; offset += 2) {
        everyOther.push_back(offset);
    }
    for (const Mode& mode : {Mode{"draw-three", true, everyOther},
                             Mode{"draw-one", false, {0, 1, 2, 3, 4, 5, 6, 8, 10, 12}}}) {
        SCOPED_TRACE(mode.name);
        auto play = [&](const std::string& name, bool rested) {
            fs::create_directories(dir / name / "data");
            std::ofstream(dir / name / "data" / "settings.json")
                << "{\"draw3\": " << (mode.draw3 ? "true" : "false") << "}\n";
            writeScript(name + "/play.txt", wasteScript(mode.draw3, mode.offsets, rested, name));
            const ProgramRun r =
                run({"--headless", "--seed", "1000", "--size", "540x960", "--script",
                     name + "/play.txt", "--data-dir", name + "/data"});
            EXPECT_EQ(r.exitCode, 0) << r.err;
        };
        const std::string quick = std::string(mode.name) + "-quick";
        const std::string slow = std::string(mode.name) + "-rested";
        play(quick, false);
        if (!mode.draw3) {
            play(slow, true);
        }
        const auto ref = wasteOf(loadPng(quick + "/ref.png"));
        ASSERT_FALSE(ref.empty());
        EXPECT_NE(ref, wasteOf(loadPng(quick + "/empty.png"))) << "no card was drawn";
        for (int offset : mode.offsets) {
            const std::string shot = "/shot" + std::to_string(offset) + ".png";
            const auto expected = mode.draw3 ? ref : wasteOf(loadPng(slow + shot));
            ASSERT_FALSE(expected.empty()) << shot;
            EXPECT_TRUE(wasteOf(loadPng(quick + shot)) == expected)
                << "the waste differs when the draw waited " << offset
                << " frames after the turn-over";
        }
    }
}

TEST_F(KlondikeRunTest, BadCommandLinesAndHelpAnswerAtOnce) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool onStdout;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--help"}, 0, true, "--screenshot"},
        {{"--frames", "0"}, 2, false, "--frames"},
        {{"--lang", "de"}, 2, false, "\"de\""},
        {{"--script", "missing.txt"}, 2, false, "missing.txt"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.front();
        EXPECT_NE((c.onStdout ? r.out : r.err).find(c.mentions), std::string::npos)
            << c.args.front() << ": " << r.out << r.err;
    }
}

TEST_F(KlondikeRunTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    const ProgramRun r = run({"--headless", "--frames", "1", "--size", "64x64", "--screenshot",
                              "no/such/dir/shot.png", "--data-dir", "data"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no/such/dir/shot.png"), std::string::npos) << r.err;
}

TEST_F(KlondikeRunTest, WithoutADisplayOrAJavaSideItRunsOnHeadless) {
    const ProgramRun r = run(
        {"--frames", "2", "--size", "200x300", "--screenshot", "shot.png", "--data-dir", "data"},
        {{"DISPLAY", nullptr},
         {"WAYLAND_DISPLAY", nullptr},
         {"KLONDIKE_JAVA_JAR", "/nonexistent/klondike.jar"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(countLines(r.err, "running headless"), 1) << r.err;
    EXPECT_EQ(countLines(r.err, "/nonexistent/klondike.jar"), 1) << r.err;
    const engine::Image shot = loadPng("shot.png");
    EXPECT_EQ(shot.width, 200);
    EXPECT_EQ(shot.height, 300);
}

TEST_F(KlondikeRunTest, TheJavaSideStartsFromTheClassArchiveBesideItsJar) {
    // The VM's own account of the archive it opened and of where its first class came from.
    const ProgramRun r =
        run({"--headless", "--frames", "2", "--size", "200x300", "--data-dir", "data"},
            {{"_JAVA_OPTIONS", "-Xlog:cds=info,class+load=info:stderr"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(countLines(r.err, std::string("Opened archive ") + KLONDIKE_JAVA_ARCHIVE), 1)
        << r.err;
    EXPECT_EQ(countLines(r.err, "java.lang.Object source: shared objects file"), 1) << r.err;
}

TEST_F(KlondikeRunTest, ASoundDeviceThatCannotOpenGivesOneWarningAndNoAlsaLines) {
    // An ALSA card that no machine has: ALSA fails the same way everywhere it is installed.
    const ProgramRun r = run({"--headless", "--frames", "2", "--data-dir", "data"},
                             {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "klondike_no_such_card"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(countLines(r.err, "ALSA lib"), 0) << r.err;
    EXPECT_EQ(countLines(r.err, "no sound device"), 1) << r.err;
}

TEST_F(KlondikeRunTest, SigtermAndSigintEndAnOpenEndedRunThroughTheBackground) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        bool sent = false;
        const ProgramRun r =
            run({"--headless", "--size", "200x300", "--data-dir", "data"}, {},
                [&sent, signal](pid_t pid, const std::string& err) {
                    if (!sent && err.find("applicationDidFinishLaunching") != std::string::npos) {
                        ::kill(pid, signal);
                        sent = true;
                    }
                });
        ASSERT_TRUE(sent) << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(countLines(r.err, kBackgroundLine), 1) << r.err;
        // Suspended before the end of the run: the host's closing line comes after.
        EXPECT_LT(r.err.find(kBackgroundLine), r.err.find("frames run")) << r.err;
    }
}

TEST_F(KlondikeRunTest, AWindowFitsTheScreenAndPresentsFrames) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const ProgramRun r = run({"-a", "-s", "-screen 0 1280x1024x24", KLONDIKE_BINARY, "--frames",
                              "30", "--screenshot", "window.png", "--data-dir", "data"},
                             // The system's GL and D-Bus libraries keep a few allocations to the
                             // end, so a sanitizer build does not count leaks in a window.
                             {{"ASAN_OPTIONS", "detect_leaks=0"}}, {}, "xvfb-run");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("headless"), std::string::npos) << r.err;
    const engine::Image shot = loadPng("window.png");
    // 720 x 1280 does not fit a 1024-pixel screen: it is made smaller, keeping its shape.
    ASSERT_GT(shot.height, 0);
    EXPECT_LT(shot.height, 1024);
    EXPECT_NEAR(shot.width, shot.height * 720.0 / 1280.0, 1.0);
    EXPECT_GT(colourCount(shot), 1u);
}

} // namespace
