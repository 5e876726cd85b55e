#include "TablePlay.h"
#include "app/LocalizedString.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/storage/UserDefault.h"
#include "store/SuspendedGame.h"
#include "tests/support/LogCapture.h"
#include "ui/ResultWindow.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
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

    // Resumes a game with every card home but the king of hearts, `seconds` played and one move
    // short of `moves`, and wins it with that move; waits until the result board is up.
    void winAfter(float seconds, int moves, bool draw3 = false) {
        SuspendedGame::Record record;
        for (int suit = 0; suit < 4; ++suit) {
            for (int val = 1; val <= 13; ++val) {
                (suit == 2 && val == 13 ? record.lines[0] : record.homecells[suit])
                    .push_back({suit, val, false, {}});
            }
        }
        record.sc_time = seconds;
        record.historyCount = moves - 1;
        record.draw3 = draw3;
        SK::write(SK::existpause, true);
        SK::write(SK::pause, SuspendedGame::write(record));
        startScene();
        ASSERT_EQ(table->getHistoryCount(), moves - 1);
        tap(card("h13"));
        ASSERT_TRUE(table->isClear());
        for (int frame = 0; frame < 600 && !resultBoard(); ++frame) {
            step();
        }
        ASSERT_NE(resultBoard(), nullptr);
    }

    ResultWindow* resultBoard() const {
        for (engine::Node* child : table->getChildren()) {
            if (auto* board = dynamic_cast<ResultWindow*>(child)) {
                return board;
            }
        }
        return nullptr;
    }

    // The open popup (tag 15), or null.
    TableWindow* popup() const {
        return dynamic_cast<TableWindow*>(table->getChildByTag(GameScene::kPopupTag));
    }

    static std::string textOf(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "<no label>";
    }
    // "label = value" of every row.
    static std::vector<std::string> rowsOf(TableWindow* window) {
        std::vector<std::string> rows;
        for (long row = 0; row < window->getNumberOfRows(); ++row) {
            engine::Node* side = window->getSideNode(row);
            rows.push_back(textOf(window->getMainNode(row)) +
                           (dynamic_cast<engine::Label*>(side) ? " = " + textOf(side) : ""));
        }
        return rows;
    }
    static std::string localized(const char* key) { return LocalizedString(key, nullptr); }
};

// The first win of a mode sets both records (two stars), a slower and longer second win sets
// none, and a third that equals the best move count shows the move star again.
TEST_F(StatisticsTest, ResultBoardShowsEachWinsFiguresAndStarsTheRecords) {
    struct Win {
        float seconds;
        int moves;
        std::vector<std::string> rows;
        std::set<long> stars;
        int totalMoves, aveMoves;
        float aveTime;
    };
    const std::string time = localized("r_time"), btime = localized("r_btime");
    const std::string move = localized("r_move"), bmove = localized("r_bmove");
    const Win wins[] = {
        {100.5f,
         80,
         {time + " = 1:40", btime + " = 1:40", move + " = 80", bmove + " = 80"},
         {1, 3},
         80,
         80,
         100.5f},
        {120.0f,
         90,
         {time + " = 2:00", btime + " = 1:40", move + " = 90", bmove + " = 80"},
         {},
         170,
         85,
         110.25f},
        {130.0f,
         80,
         {time + " = 2:10", btime + " = 1:40", move + " = 80", bmove + " = 80"},
         {3},
         250,
         83,
         116.83f},
    };
    float bestTime = 0;
    for (const Win& win : wins) {
        SCOPED_TRACE(win.moves);
        ASSERT_NO_FATAL_FAILURE(winAfter(win.seconds, win.moves));
        // The last move's frames count too, up to one tick of the clock.
        const float t = table->getPlayTime();
        ASSERT_NEAR(t, win.seconds, 0.15f);
        bestTime = bestTime == 0 ? t : bestTime;
        ResultWindow* board = resultBoard();
        EXPECT_EQ(rowsOf(board), win.rows);
        EXPECT_EQ(board->getStarRows(), win.stars);
        EXPECT_EQ(board->getLocalZOrder(), GameScene::kResultBoardZ);
        EXPECT_FLOAT_EQ(board->getSideMargin(), 0.21f);

        scratch.restart(); // what was flushed
        EXPECT_EQ(SK::read(SK::totalmove, false), win.totalMoves);
        EXPECT_EQ(SK::read(SK::avemove, false), win.aveMoves);
        EXPECT_EQ(SK::read(SK::bestmove, false), 80);
        EXPECT_FLOAT_EQ(SK::read(SK::besttime, false), bestTime);
        EXPECT_NEAR(SK::read(SK::avetime, false), win.aveTime, 0.2f);
    }
    EXPECT_EQ(SK::read(SK::wincount, false), 3);
    EXPECT_EQ(SK::read(SK::playcount, false), 3);
}

TEST_F(StatisticsTest, ResultBoardOfAWinFadesItsRowsIn) {
    ASSERT_NO_FATAL_FAILURE(winAfter(60.0f, 30));
    const auto& cells = resultBoard()->getTableView()->getContainer()->getChildren();
    ASSERT_EQ(cells.size(), 4u);
    for (engine::Node* cell : cells) {
        EXPECT_LT(cell->getOpacity(), 40);
    }
    stepFor(3.0f);
    for (engine::Node* cell : cells) {
        EXPECT_EQ(cell->getOpacity(), 255);
    }
}

// A board made without a stored record of the mode shows 0 for the best figures, not the
// sentinels of the statistics popup.
TEST_F(StatisticsTest, ResultBoardReadsMissingRecordsAsZero) {
    playMoves(true, 7, 1.0f);
    table->setupResultBoard(false);
    ResultWindow* board = resultBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(textOf(board->getSideNode(1)), "0:00");
    EXPECT_EQ(textOf(board->getSideNode(3)), "0");
    EXPECT_EQ(textOf(board->getSideNode(2)), "7");
    EXPECT_TRUE(board->getStarRows().empty());
    for (engine::Node* cell : board->getTableView()->getContainer()->getChildren()) {
        EXPECT_EQ(cell->getOpacity(), 255);
    }
}

// The hook comes at every third win from the ninth on, counted per mode.
TEST_F(StatisticsTest, StoreReviewIsAskedOnTheNinthAndTwelfthWin) {
    playMoves(false, 8, 1.0f);
    for (int win = 8; win <= 12; ++win) {
        SCOPED_TRACE(win);
        SK::write(SK::wincount, false, win - 1);
        test_support::LogCapture log;
        table->saveScore();
        EXPECT_EQ(log.count("store review asked"), win == 9 || win == 12 ? 1 : 0);
    }
    // The draw-three count is its own.
    SK::write(SK::wincount, false, 8);
    SK::write(SK::wincount, true, 0);
    restartWith(true);
    test_support::LogCapture log;
    table->saveScore();
    EXPECT_EQ(log.count("store review asked"), 0);
}

struct PopupCase {
    const char* name;
    bool nextDraw3; // the stored setting; the game on the table is draw-one
    std::vector<std::pair<const char*, int>> counts;
    std::vector<std::pair<const char*, float>> times;
    // The values of rows 1..8.
    std::vector<std::string> values;
};

void PrintTo(const PopupCase& c, std::ostream* os) {
    *os << c.name;
}

class StatisticsPopupTest : public StatisticsTest,
                            public ::testing::WithParamInterface<PopupCase> {};

TEST_P(StatisticsPopupTest, ShowsTheNextGamesModeInItsFormats) {
    const PopupCase& c = GetParam();
    // Opened at once, so that no play time of this game is added to the total shown.
    restartWith(false);
    SK::write(SK::draw3, c.nextDraw3);
    for (const auto& [key, value] : c.counts) {
        engine::UserDefault::getInstance()->setIntegerForKey(key, value);
    }
    for (const auto& [key, value] : c.times) {
        engine::UserDefault::getInstance()->setFloatForKey(key, value);
    }
    table->showStatisticsWindow();
    TableWindow* window = popup();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getLocalZOrder(), GameScene::kPopupZ);
    EXPECT_FALSE(window->getEnableHighlight());
    EXPECT_EQ(window->getDelegate(), nullptr);

    const std::string average = localized("heikin");
    const std::vector<std::string> labels = {
        localized("playcount"),        localized("win"),
        localized("winper"),           localized("r_btime"),
        average + localized("r_time"), localized("r_bmove"),
        average + localized("r_move"), localized("alltime"),
    };
    std::vector<std::string> expected = {"*" + localized(c.nextDraw3 ? "dif3" : "dif1")};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        expected.push_back(labels[i] + " = " + c.values[i]);
    }
    EXPECT_EQ(rowsOf(window), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StatisticsPopupTest,
    ::testing::Values(
        PopupCase{"NothingPlayed",
                  false,
                  {},
                  {},
                  {"0", "0", "0", "99:59", "99:59", "999", "0", "0:00:00"}},
        PopupCase{"ThreeWinsOfFour",
                  false,
                  {{"playcount0", 4}, {"wincount0", 3}, {"totalmove0", 250}, {"bestmove0", 80}},
                  {{"besttime0", 100.5f}, {"avetime0", 116.8f}, {"alltime", 3725.0f}},
                  {"4", "3", "0.75", "1:40", "1:56", "80", "83", "1:02:05"}},
        // The mode of the next game, not the one on the table; "alltime" is shared.
        PopupCase{"NextGameDrawsThree",
                  true,
                  {{"playcount0", 4},
                   {"wincount0", 3},
                   {"playcount1", 2},
                   {"wincount1", 1},
                   {"totalmove1", 90},
                   {"bestmove1", 90}},
                  {{"besttime1", 59.9f}, {"avetime1", 59.9f}, {"alltime", 36000.0f}},
                  {"2", "1", "0.50", "0:59", "0:59", "90", "90", "10:00:00"}},
        // Times edited far beyond any game stop at the largest whole second.
        PopupCase{"EditedHugeTimes",
                  false,
                  {{"wincount0", 1}, {"playcount0", 1}},
                  {{"besttime0", 3e38f}, {"avetime0", 3e9f}, {"alltime", 3e38f}},
                  {"1", "1", "1.00", "35791394:07", "35791394:07", "999", "0", "596523:14:07"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reset asks first, names the mode of the next game, and resets only that mode.
TEST_F(StatisticsTest, ResetAsksThenClearsOnlyTheNextGamesMode) {
    restartWith(false);
    settle();
    SK::write(SK::draw3, true);
    for (bool mode : {false, true}) {
        SK::write(SK::playcount, mode, 7);
        SK::write(SK::wincount, mode, 5);
        SK::write(SK::totalmove, mode, 500);
        SK::write(SK::avemove, mode, 100);
        SK::write(SK::besttime, mode, 80.0f);
        SK::write(SK::avetime, mode, 90.0f);
        SK::write(SK::bestmove, mode, 70);
    }
    SK::write(SK::alltime, 4000.0f);
    SK::flush();
    table->showStatisticsWindow();

    table->showAskScoreResetWindow();
    step();
    TableWindow* question = popup();
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->getNumberOfRows(), 2);
    EXPECT_EQ(rowsOf(question)[0],
              localized("resetsuruka") + std::string("\n  = \n(") + localized("dif3") + ")");
    // The statistics popup made way.
    EXPECT_EQ(table->getChildByTag(GameScene::kPopupTag), question);
    stepFor(0.3f);

    // "no" first: nothing changes.
    engine::Node* answers = question->getMainNode(1)->getChildren().at(0);
    ASSERT_EQ(answers->getChildren().size(), 2u);
    EXPECT_GT(answers->getNumberOfRunningActions(), 0u); // the blink
    auto tapItem = [&](int index) {
        engine::Node* item = answers->getChildren().at(static_cast<std::size_t>(index));
        const engine::Rect box = item->getBoundingBox();
        tap(answers->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY())));
        step();
    };
    tapItem(1);
    stepFor(0.3f);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(SK::read(SK::playcount, true), 7);

    table->showAskScoreResetWindow();
    stepFor(0.3f);
    question = popup();
    ASSERT_NE(question, nullptr);
    answers = question->getMainNode(1)->getChildren().at(0);
    tapItem(0);
    stepFor(0.3f);
    EXPECT_EQ(popup(), nullptr);

    scratch.restart(); // what was flushed
    EXPECT_EQ(SK::read(SK::playcount, true), 0);
    EXPECT_EQ(SK::read(SK::wincount, true), 0);
    EXPECT_EQ(SK::read(SK::totalmove, true), 0);
    EXPECT_EQ(SK::read(SK::avemove, true), 0);
    EXPECT_EQ(SK::read(SK::besttime, true), 5999.0f);
    EXPECT_EQ(SK::read(SK::avetime, true), 5999.0f);
    EXPECT_EQ(SK::read(SK::bestmove, true), 999);
    // The keys are written, not left absent.
    EXPECT_EQ(engine::UserDefault::getInstance()->getFloatForKey("besttime1", 0.0f), 5999.0f);
    EXPECT_EQ(SK::read(SK::playcount, false), 7);
    EXPECT_EQ(SK::read(SK::wincount, false), 5);
    EXPECT_EQ(SK::read(SK::besttime, false), 80.0f);
    EXPECT_EQ(SK::read(SK::bestmove, false), 70);
    EXPECT_EQ(SK::read(SK::alltime), 4000.0f);
}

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
