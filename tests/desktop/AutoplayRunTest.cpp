// The real `klondike --headless --autoplay` from start to end: every run ends by itself with the
// bot's line, a fixed seed gives the same game, --frames can stop it first, and a saved frame is
// still drawn although the run draws nothing else.
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct BotRun {
    int exitCode = -1;
    std::string lastLine;
};

class AutoplayRunTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("klondike_autoplay_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(dir);
        }
    }

    // Runs the program in the test's directory with a settings store of its own (`store`), so
    // that no run resumes another's game; a run that hangs is killed after two minutes.
    BotRun run(const std::string& store, const std::string& args) {
        const std::string command = "cd '" + dir.string() +
                                    "' && SDL_AUDIODRIVER=dummy timeout -s KILL 120 '" +
                                    KLONDIKE_BINARY + "' --headless --autoplay --data-dir " +
                                    store + " " + args + " 2>>stderr.txt";
        BotRun result;
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) {
            ADD_FAILURE() << "cannot start " << command;
            return result;
        }
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
            text.append(buffer, n);
        }
        const int status = ::pclose(out);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        result.lastLine = text.substr(text.rfind('\n') + 1);
        return result;
    }

    fs::path dir;
};

const std::regex kFinished(R"(autoplay: (won|stuck) moves=\d+ time=\d+\.\d)");

TEST_F(AutoplayRunTest, EveryDealOfSeedsOneToFiftyEndsWonOrStuck) {
    int won = 0;
    int stuck = 0;
    for (int seed = 1; seed <= 50; ++seed) {
        const std::string name = std::to_string(seed);
        const BotRun r = run("store" + name, "--seed " + name);
        std::smatch outcome;
        EXPECT_EQ(r.exitCode, 0) << "seed " << seed;
        if (!std::regex_match(r.lastLine, outcome, kFinished)) {
            ADD_FAILURE() << "seed " << seed << " ended with \"" << r.lastLine << "\"";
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
    const BotRun first = run("a", "--size 1080x1920 --seed 7");
    const BotRun second = run("b", "--size 1080x1920 --seed 7");
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(std::regex_match(first.lastLine, kFinished)) << first.lastLine;
    EXPECT_EQ(first.lastLine, second.lastLine);

    const BotRun stopped = run("c", "--seed 7 --frames 200");
    EXPECT_EQ(stopped.exitCode, 0);
    EXPECT_TRUE(
        std::regex_match(stopped.lastLine, std::regex(R"(autoplay: stopped moves=\d+ time=3\.\d)")))
        << stopped.lastLine;
}

TEST_F(AutoplayRunTest, TheSavedLastFrameIsDrawn) {
    const BotRun r = run("store", "--seed 3 --size 360x640 --screenshot last.png");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(std::regex_match(r.lastLine, kFinished)) << r.lastLine;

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
    std::ifstream log(dir / "stderr.txt");
    const std::string messages{std::istreambuf_iterator<char>(log),
                               std::istreambuf_iterator<char>()};
    EXPECT_NE(messages.find(" frames run, 0 drawn"), std::string::npos) << messages;
}

} // namespace
