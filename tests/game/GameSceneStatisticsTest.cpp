#include "TablePlay.h"
#include "engine/storage/UserDefault.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

namespace table_testing {
namespace {

namespace SK = SettingsKeys;

class StatisticsTest : public PlayFixture {
protected:
    // `moves` moves in about `seconds` of play: a table of the given mode with nothing but one
    // stock card, so that every tap on the stock is one move and nothing goes home.
    void playMoves(bool draw3, int moves, float seconds) {
        restartWith(draw3, true, false);
        settle();
        setTable("stock: [d5]\n");
        ASSERT_EQ(table->getHistoryCount(), 0);
        stepFor(seconds);
        for (int i = 0; i < moves; ++i) {
            tapStock();
            step();
        }
        ASSERT_EQ(table->getHistoryCount(), moves);
    }
};

struct ScoreCase {
    const char* name;
    // What the store holds before the win (unset keys read as their defaults).
    int plays, wins, totalMoves, bestMoves;
    float bestTime, aveTime;
    int moves;
    // Whether this win sets a new best time and best move count.
    bool newBestTime, newBestMoves;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveScoreTest : public StatisticsTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(SaveScoreTest, RecordsTheWinOfItsMode) {
    const ScoreCase& c = GetParam();
    if (c.wins > 0) {
        SK::write(SK::playcount, false, c.plays);
        SK::write(SK::wincount, false, c.wins);
        SK::write(SK::totalmove, false, c.totalMoves);
        SK::write(SK::bestmove, false, c.bestMoves);
        SK::write(SK::besttime, false, c.bestTime);
        SK::write(SK::avetime, false, c.aveTime);
    }
    SK::write(SK::alltime, 50.0f);
    SK::flush();
    playMoves(false, c.moves, 3.0f);
    const float t = table->getPlayTime();
    const int hc = table->getHistoryCount();
    table->saveScore();
    scratch.restart(); // what was flushed

    const int won = c.wins + 1;
    EXPECT_EQ(SK::read(SK::playcount, false), c.plays + 1);
    EXPECT_EQ(SK::read(SK::wincount, false), won);
    EXPECT_EQ(SK::read(SK::totalmove, false), c.totalMoves + hc);
    EXPECT_EQ(SK::read(SK::avemove, false), (c.totalMoves + hc) / won);
    EXPECT_FLOAT_EQ(SK::read(SK::besttime, false), c.newBestTime ? t : c.bestTime);
    EXPECT_EQ(SK::read(SK::bestmove, false), c.newBestMoves ? hc : c.bestMoves);
    EXPECT_FLOAT_EQ(SK::read(SK::avetime, false),
                    (c.aveTime * static_cast<float>(c.wins) + t) / static_cast<float>(won));
    EXPECT_FLOAT_EQ(SK::read(SK::alltime), 50.0f + t);
    // The other mode is untouched.
    EXPECT_EQ(SK::read(SK::wincount, true), 0);
    EXPECT_EQ(SK::read(SK::playcount, true), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Wins, SaveScoreTest,
    ::testing::Values(
        // The first win of a mode: its time and moves are the best and the average.
        ScoreCase{"FirstWin", 0, 0, 0, 999, 5999.0f, 5999.0f, 8, true, true},
        ScoreCase{"BetterThanBefore", 4, 1, 80, 80, 100.5f, 100.5f, 9, true, true},
        ScoreCase{"NoBetterThanBefore", 4, 2, 40, 5, 1.5f, 2.0f, 9, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NewGameCase {
    const char* name;
    int moves;
    bool won;
    int playsAfter;
};

// Test names and failure messages show the case by its name.
void PrintTo(const NewGameCase& c, std::ostream* os) {
    *os << c.name;
}

class NewGameTest : public StatisticsTest, public ::testing::WithParamInterface<NewGameCase> {};

// An abandoned game counts as played from six moves on; either way the play time is added and
// the table is replaced by a fresh deal.
TEST_P(NewGameTest, CountsTheAbandonedGameAndDealsAFreshTable) {
    const NewGameCase& c = GetParam();
    playMoves(false, c.moves, 2.0f);
    if (c.won) {
        setTable("0: h13\n10:" + std::string(" d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13") +
                 "\n11: c1 c2 c3 c4 c5 c6 c7 c8 c9 c10 c11 c12 c13\n"
                 "12: h1 h2 h3 h4 h5 h6 h7 h8 h9 h10 h11 h12\n"
                 "13: s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 s11 s12 s13\n");
        tap(card("h13"));
        ASSERT_TRUE(table->isClear());
        settle();
        stepFor(0.2f);
        SK::write(SK::playcount, false, 0);
    }
    // The time since the last touch on a card; a won game's clock stopped at its record.
    const float unsaved = c.won ? 0.0f : table->getPlayTime();
    SK::write(SK::alltime, 0.0f);
    // A record left by an earlier trip to the background must not come back as the new game.
    SK::write(SK::existpause, true);
    SK::write(SK::pause, "{\"lines\":[]}");
    GameScene* old = table;

    old->startNewGame();
    EXPECT_EQ(SK::read(SK::playcount, false), c.playsAfter);
    EXPECT_FLOAT_EQ(SK::read(SK::alltime), unsaved);
    EXPECT_FALSE(SK::read(SK::existpause));
    step();
    engine::Scene* running = director().getRunningScene();
    ASSERT_NE(running, nullptr);
    GameScene* fresh = GameScene::findIn(running);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(fresh->isClear());
    std::size_t tableau = 0;
    for (const CardList& pile : fresh->getLines()) {
        tableau += pile.size();
    }
    std::size_t home = 0;
    for (const CardList& pile : fresh->getHomecells()) {
        home += pile.size();
    }
    EXPECT_EQ(tableau + home + fresh->getDeck().size() + fresh->getOpened().size(), 52u);
    table = fresh;
}

INSTANTIATE_TEST_SUITE_P(Games, NewGameTest,
                         ::testing::Values(NewGameCase{"FiveMovesDoNotCount", 5, false, 0},
                                           NewGameCase{"SixMovesCount", 6, false, 1},
                                           NewGameCase{"AWonGameWasCountedByItsWin", 8, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a settings file edited outside the game does to the statistics: counts and times never go
// negative, nothing divides by zero, and a count at INT_MAX stays there.
enum class Then { Win, NewGame };

// Stands for this game's play time among the expected times.
constexpr float kThisGamesTime = -1.0f;

struct EditedFileCase {
    const char* name;
    const char* file; // settings.json before the game
    Then then;
    // What the store holds afterwards, as flushed.
    std::vector<std::pair<const char*, int>> counts;
    std::vector<std::pair<const char*, float>> times;
};

// Test names and failure messages show the case by its name.
void PrintTo(const EditedFileCase& c, std::ostream* os) {
    *os << c.name;
}

class EditedSettingsTest : public StatisticsTest,
                           public ::testing::WithParamInterface<EditedFileCase> {
protected:
    static constexpr int kWinMoves = 8;
    static constexpr int kAbandonedMoves = 6;
};

TEST_P(EditedSettingsTest, KeepsTheStatisticsSound) {
    const EditedFileCase& c = GetParam();
    std::ofstream(scratch.path() + "/settings.json") << c.file;
    scratch.restart();
    playMoves(false, c.then == Then::Win ? kWinMoves : kAbandonedMoves, 3.0f);
    const float t = table->getPlayTime();
    if (c.then == Then::Win) {
        table->saveScore();
    } else {
        table->startNewGame();
    }
    scratch.restart();

    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const auto& [key, expected] : c.counts) {
        EXPECT_EQ(store->getIntegerForKey(key, -12345), expected) << key;
    }
    for (const auto& [key, expected] : c.times) {
        // Play time is added in slices, one per touch, so it may differ from t in the last bits.
        EXPECT_NEAR(store->getFloatForKey(key, -12345.0f),
                    expected == kThisGamesTime ? t : expected,
                    1e-3f * std::max(1.0f, std::abs(expected)))
            << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditedSettingsTest,
    ::testing::Values(
        EditedFileCase{"WinAfterANegativeWinCount",
                       R"({"wincount0": -1, "alltime": -100})",
                       Then::Win,
                       {{"playcount0", 1},
                        {"wincount0", 1},
                        {"totalmove0", 8},
                        {"avemove0", 8},
                        {"bestmove0", 8}},
                       {{"besttime0", kThisGamesTime},
                        {"avetime0", kThisGamesTime},
                        {"alltime", kThisGamesTime}}},
        EditedFileCase{"WinAfterNegativeCountsAndTimes",
                       R"({"playcount0": -4, "totalmove0": -5, "avetime0": -7.5})",
                       Then::Win,
                       {{"playcount0", 1}, {"wincount0", 1}, {"totalmove0", 8}, {"avemove0", 8}},
                       {{"avetime0", kThisGamesTime}}},
        EditedFileCase{"WinWithCountsAtTheirLimit",
                       R"({"wincount0": 2147483647, "playcount0": 2147483647,
                           "totalmove0": 2147483647})",
                       Then::Win,
                       {{"playcount0", INT_MAX},
                        {"wincount0", INT_MAX},
                        {"totalmove0", INT_MAX},
                        {"avemove0", 1},
                        {"bestmove0", 8}},
                       {{"besttime0", kThisGamesTime}, {"avetime0", 5999.0f}}},
        // The average of five wins of 3e38 s and this one: beyond what a float product holds.
        EditedFileCase{"WinAveragesHugeTimesWithoutOverflow",
                       R"({"wincount0": 5, "avetime0": 3e38})",
                       Then::Win,
                       {{"wincount0", 6}, {"playcount0", 1}},
                       {{"avetime0", 2.5e38f}}},
        EditedFileCase{"NewGameAfterANegativePlayCountAndTime",
                       R"({"playcount0": -1, "alltime": -100})",
                       Then::NewGame,
                       {{"playcount0", 1}},
                       {{"alltime", kThisGamesTime}}},
        EditedFileCase{"NewGameWithThePlayCountAtItsLimit",
                       R"({"playcount0": 2147483647})",
                       Then::NewGame,
                       {{"playcount0", INT_MAX}},
                       {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes the settings file unreadable to the store while it lives, as a file of another owner
// would be.
class UnreadableSettings {
public:
    UnreadableSettings() {
        engine::UserDefault::getInstance()->setFileReader(
            [](const std::string&, std::string&) { return EACCES; });
    }
    ~UnreadableSettings() { engine::UserDefault::getInstance()->setFileReader({}); }
    UnreadableSettings(const UnreadableSettings&) = delete;
    UnreadableSettings& operator=(const UnreadableSettings&) = delete;
};

TEST_F(StatisticsTest, PlayNeverWritesOverSettingsItCouldNotRead) {
    const std::string path = scratch.path() + "/settings.json";
    const std::string saved = R"({"wincount0": 50, "playcount0": 60, "alltime": 3600.0})";
    std::ofstream(path) << saved;
    {
        UnreadableSettings unreadable;
        scratch.restart();
        playMoves(false, 8, 3.0f);
        table->saveScore();
        table->savePlaytime();
        SK::flush();
        // The run goes on with the defaults in memory.
        EXPECT_EQ(SK::read(SK::wincount, false), 1);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);
    }
    scratch.restart();
    EXPECT_EQ(SK::read(SK::wincount, false), 50);
    EXPECT_EQ(SK::read(SK::playcount, false), 60);
    EXPECT_EQ(SK::read(SK::alltime), 3600.0f);
}

} // namespace
} // namespace table_testing
