// The player bot on the real table, headless: what it chooses, how it ends, and that a fixed deal
// gives the same game every time. It acts only through the view's touch entry, so every move seen
// here went through the table's own touch handlers.
#include "desktop/AutoPlayer.h"

#include "../game/TableFixture.h"
#include "game/TablePosition.h"
#include "solver/Solver.h"
#include "store/SettingsKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace {

using desktop::AutoPlayer;

class AutoPlayerTest : public table_testing::TableFixture {
protected:
    // The frame is smaller than the design size, so scene units and pixels differ (0.75 a unit)
    // and a wrong conversion would miss the cards.
    void useScaledView() {
        view->setFrameSize(540, 960);
        startScene();
    }

    // Frames until the bot has finished or has chosen `moves` moves; the move before the last
    // chosen one has then been played out and the table is at rest.
    void runBot(AutoPlayer& bot, std::size_t moves = SIZE_MAX, int frameLimit = 60 * 60 * 30) {
        for (int frame = 0; frame < frameLimit; ++frame) {
            bot.atFrameBoundary();
            if (bot.isFinished() || bot.getMoves().size() >= moves) {
                return;
            }
            step();
        }
        ADD_FAILURE() << "the bot did not finish within " << frameLimit << " frames";
    }

    static std::uint64_t fnv1a(const std::vector<std::string>& lines) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const std::string& line : lines) {
            for (unsigned char c : line + "\n") {
                hash = (hash ^ c) * 1099511628211ull;
            }
        }
        return hash;
    }
};

TEST_F(AutoPlayerTest, ChoosesTheFirstMoveByItsOrderOfPreference) {
    useScaledView();
    struct Case {
        const char* name;
        const char* table;
        const char* move;
        const char* card;
        int line; // where that card lies once the move has been played out
    };
    const Case cases[] = {
        {"a card goes home before a pile is uncovered",
         "0: [c5] h3\n1: [d9] s6\n2: d7\n12: h1 h2\n", "0.1>12 h3", "h3", homecellFor(Heart)},
        {"the pile with more face-down cards is uncovered first",
         "1: [d9] s6\n2: [c9] [c10] c6\n3: h7\n4: d7\n", "2.2>3 c6", "c6", 3},
        {"a king goes to an empty pile when it uncovers a card", "0: h13\n2: [c4] s13\n",
         "2.1>1 s13", "s13", 1},
        {"a run leaves the card under it free to go home", "2: [s9] h4 c3\n3: d4\n12: h1 h2 h3\n",
         "2.2>3 c3", "c3", 3},
        {"the waste's card goes onto the tableau", "3: [s1] d8\nwaste: c7\n", "8.top>3 c7", "c7",
         3},
        {"a lone king stays put and the stock is drawn", "0: h13\n1: [c4] d9\nstock: [s2] [d5]\n",
         "draw", "d5", kOpenedLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTable(c.table);
        const int before = table->getHistoryCount();
        AutoPlayer bot;
        runBot(bot, 2);
        ASSERT_FALSE(bot.getMoves().empty());
        EXPECT_EQ(bot.getMoves().front(), c.move);
        EXPECT_GT(table->getHistoryCount(), before);
        ASSERT_NE(card(c.card), nullptr);
        EXPECT_EQ(card(c.card)->getLine(), c.line) << tableText();
    }
}

TEST_F(AutoPlayerTest, GivesUpAfterAWholePassOfTheStockThatBringsNothing) {
    struct Case {
        bool draw3;
        // Taps for one pass: every draw, then turning the waste over.
        std::size_t taps;
    };
    for (const Case c : {Case{false, 5 + 1}, Case{true, 2 + 1}}) {
        SCOPED_TRACE(c.draw3 ? "draw three" : "draw one");
        SettingsKeys::write(SettingsKeys::draw3, c.draw3);
        startScene();
        // Nothing in the stock fits anywhere; the face-down card keeps the table from drawing
        // by itself.
        setTable("1: [c4] d9\nstock: [s5] [h6] [d12] [c2] [h4]\n");
        AutoPlayer bot;
        runBot(bot);
        EXPECT_EQ(bot.getOutcome(), AutoPlayer::Outcome::Stuck);
        EXPECT_EQ(bot.getMoves(), std::vector<std::string>(c.taps, "draw"));
        EXPECT_EQ(table->getOpened().size(), 0u) << "the pass ends with the waste turned over";
        EXPECT_EQ(
            bot.resultLine().rfind(
                "autoplay: stuck moves=" + std::to_string(table->getHistoryCount()) + " time=", 0),
            0u)
            << bot.resultLine();
    }
}

TEST_F(AutoPlayerTest, ReportsTheWinOnceTheLastCardIsHome) {
    setTable("0: s13\n"
             "10: d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13\n"
             "11: c1 c2 c3 c4 c5 c6 c7 c8 c9 c10 c11 c12 c13\n"
             "12: h1 h2 h3 h4 h5 h6 h7 h8 h9 h10 h11 h12 h13\n"
             "13: s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 s11 s12\n");
    const std::string moves = std::to_string(table->getHistoryCount() + 1);
    AutoPlayer bot;
    EXPECT_TRUE(std::regex_match(bot.resultLine(),
                                 std::regex(R"(autoplay: stopped moves=\d+ time=\d+\.\d)")))
        << bot.resultLine();
    runBot(bot);
    EXPECT_EQ(bot.getOutcome(), AutoPlayer::Outcome::Won);
    EXPECT_TRUE(table->isClear());
    EXPECT_EQ(bot.getMoves(), std::vector<std::string>{"0.0>13 s13"});
    // The play time stopped at the win and shows with one decimal.
    std::smatch time;
    const std::string line = bot.resultLine();
    ASSERT_TRUE(std::regex_match(line, time,
                                 std::regex("autoplay: won moves=" + moves + R"( time=(\d+\.\d))")))
        << line;
    EXPECT_NEAR(std::stod(time[1]), table->getPlayTime(), 0.05);
}

// Pins a whole game of the fixture's deal. A change to the bot's choices, the deal or the table's
// timing changes this game and must update the pin on purpose.
TEST_F(AutoPlayerTest, AFixedDealGivesTheSameGameEveryRun) {
    std::vector<std::vector<std::string>> games;
    std::vector<int> counts;
    // A budget of states alone: a loaded machine or a sanitizer must not turn the solver's answer
    // into "undecided" and the game into the greedy one.
    solver::Budget budget;
    budget.maxStates = 20'000;
    budget.maxTime = std::chrono::milliseconds(120'000);
    for (int run = 0; run < 2; ++run) {
        startScene();
        AutoPlayer bot;
        bot.setSolverBudget(budget);
        runBot(bot);
        ASSERT_TRUE(bot.isFinished());
        // The deal is winnable: the bot plays the solver's line to the win.
        EXPECT_EQ(bot.getOutcome(), AutoPlayer::Outcome::Won);
        games.push_back(bot.getMoves());
        counts.push_back(table->getHistoryCount());
    }
    EXPECT_EQ(games[0], games[1]);
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(fnv1a(games[0]), 13101958110165898655ull)
        << games[0].size() << " moves, " << counts[0] << " in all";
}

TEST_F(AutoPlayerTest, WinsEveryWinnableDealThroughTheSolversLine) {
    // A budget of states alone, so that the bot's answer is the test's on any machine.
    solver::Budget budget;
    budget.maxStates = 20'000;
    budget.maxTime = std::chrono::milliseconds(120'000);
    solver::Solver solver(budget);
    int winnable = 0;
    for (bool draw3 : {false, true}) {
        SettingsKeys::write(SettingsKeys::draw3, draw3);
        for (unsigned seed = 1; seed <= 8; ++seed) {
            GameScene::setDealSeed(seed);
            startScene();
            const solver::Position dealt = game::tablePosition(*table);
            if (solver.solve(dealt).answer != solver::Answer::Winnable) {
                continue;
            }
            ++winnable;
            AutoPlayer bot;
            bot.setSolverBudget(budget);
            runBot(bot);
            EXPECT_EQ(bot.getOutcome(), AutoPlayer::Outcome::Won)
                << "seed " << seed << (draw3 ? " draw3" : " draw1");
        }
    }
    EXPECT_GT(winnable, 8);
}

} // namespace
