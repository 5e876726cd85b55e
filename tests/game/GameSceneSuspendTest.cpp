#include "TablePlay.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "store/SuspendedGame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestNames.h"

#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>

namespace table_testing {
namespace {

namespace SK = SettingsKeys;

constexpr const char* kScreenSizeChanged = "AppMainBase::EVENT_SCREEN_SIZE_CHANGED";

// "d1 d2 ... d13" for a foundation of `suit` from the ace up to `top`.
std::string run(const char* suit, int top) {
    std::string cards;
    for (int v = 1; v <= top; ++v) {
        cards += std::string(" ") + suit + std::to_string(v);
    }
    return cards;
}

// Face-down stock codes of every card not named in `used` ("d1 c2 ...").
std::string restFaceDown(const std::set<std::string>& used) {
    std::string cards;
    for (const char* suit : {"d", "c", "h", "s"}) {
        for (int v = 1; v <= 13; ++v) {
            const std::string code = suit + std::to_string(v);
            if (used.count(code) == 0) {
                cards += " [" + code + "]";
            }
        }
    }
    return cards;
}

class SuspendTest : public PlayFixture {
public:
    // The game as the record keeps it: every pile with each card's side and history, the move
    // counter and the flags. The play time is compared apart.
    std::string gameState() const {
        std::string text;
        for (int line : kAllLines) {
            text += std::to_string(line) + ":";
            for (const auto& c : *table->pileForLine(line)) {
                text += " " + codeOf(c);
                for (const auto& [k, v] : c->getHistory()) {
                    text += "," + std::to_string(k) + ">" + std::to_string(v);
                }
            }
            text += "\n";
        }
        return text + "moves " + std::to_string(table->getHistoryCount()) +
               (table->isDraw3() ? " draw3" : " draw1") + (table->isClear() ? " won\n" : "\n");
    }

    // Cards that are not at rest at their places, one a line; empty when all are.
    std::string placeFaults() const {
        std::string faults;
        for (int line : kAllLines) {
            for (const auto& c : *table->pileForLine(line)) {
                const engine::Vec2 place = table->getCardPos(c);
                if (c->getMoving() || c->getFliping() || c->getNumberOfRunningActions() > 0 ||
                    c->getPosition().distance(place) > 0.01f) {
                    faults += codeOf(c) + " off its place or moving\n";
                }
            }
        }
        return faults;
    }

    // The fan slots of the waste, bottom card first.
    std::string wasteSlots() const {
        std::string slots;
        for (const auto& c : table->getOpened()) {
            slots += (slots.empty() ? "" : " ") + std::to_string(c->getTag());
        }
        return slots;
    }

    // The slots the waste should have: the top card 0, the one below it 1, all others 2.
    std::string slotsFromOrder() const {
        std::string slots;
        const std::size_t n = table->getOpened().size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t fromTop = n - 1 - i;
            slots += (slots.empty() ? "" : " ") + std::to_string(fromTop < 2 ? fromTop : 2);
        }
        return slots;
    }

    // A new table made at once from the store, as the scene after a screen-size change is; the
    // old one goes at the next frame. No time passes.
    void resumeNow() {
        engine::Scene* scene = GameScene::createScene(0);
        ASSERT_NE(scene, nullptr);
        director().replaceScene(scene);
        table = GameScene::findIn(scene);
    }

    // The surface takes a new size and the application says so, as the desktop host does; the
    // table then rebuilds itself. One frame later the new table is on stage.
    void resize(float width, float height) {
        resizeView(width, height);
        director().getEventDispatcher()->dispatchCustomEvent(kScreenSizeChanged);
        step();
        table = GameScene::running();
        ASSERT_NE(table, nullptr);
    }

    // The win's label among the table's children, or null.
    engine::Label* congraLabel() const {
        for (engine::Node* node : table->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(node);
                label && label->getString() == "Congratulation!") {
                return label;
            }
        }
        return nullptr;
    }

    std::size_t cardsOnTable() const {
        std::size_t n = 0;
        for (int line : kAllLines) {
            n += table->pileForLine(line)->size();
        }
        return n;
    }
};

// The Part's example: a face-down five of clubs under a face-up king of hearts once moved from
// the waste at move 3, in a game of 65.5 s and 12 moves; every other pile empty but one ace.
TEST_F(SuspendTest, TheRecordOfAKnownTableIsExact) {
    SuspendedGame::Record start;
    for (int suit = 0; suit < 4; ++suit) {
        for (int val = 1; val <= 13; ++val) {
            start.deck.push_back({suit, val, true, {}});
        }
    }
    start.sc_time = 65.5f;
    start.historyCount = 12;
    SK::write(SK::existpause, true);
    SK::write(SK::pause, SuspendedGame::write(start));
    resumeNow();
    ASSERT_EQ(table->getHistoryCount(), 12);
    EXPECT_EQ(table->getMoveLabel()->getString(), "12");
    EXPECT_EQ(table->getTimeLabel()->getString(), "1:05");

    setTable("0: [c5] h13\n10: d1\n");
    card("h13")->pushHistory(3, kOpenedLine);
    table->saveSuspendedState(true);
    EXPECT_TRUE(SK::read(SK::existpause));
    EXPECT_EQ(SK::read(SK::pause),
              "{\"lines\":[[{\"suit\":1,\"val\":5,\"side\":1},{\"suit\":2,\"val\":13,\"side\":0,"
              "\"history\":[{\"k\":3,\"v\":8}]}],[],[],[],[],[],[]],"
              "\"homecells\":[[{\"suit\":0,\"val\":1,\"side\":0}],[],[],[]],"
              "\"deck\":[],\"opened\":[],"
              "\"sc_time\":65.500000,\"historyCount\":12,\"draw3\":0,\"clear\":0}");
}

// Going to the background keeps a game of at least six moves, and the next process resumes it
// with its whole history: undo takes back the moves made before.
TEST_F(SuspendTest, TheBackgroundKeepsAGameOfSixMovesAndANewProcessResumesIt) {
    restartWith(false, true, false);
    settle();
    const std::string dealt = tableText();
    for (int i = 0; i < 5; ++i) {
        tapStock();
        settle();
    }
    ASSERT_EQ(table->getHistoryCount(), 5);
    table->saveSuspendedState(false);
    EXPECT_FALSE(SK::read(SK::existpause));
    EXPECT_EQ(SK::read(SK::pause), "");

    tapStock();
    settle();
    ASSERT_EQ(table->getHistoryCount(), 6);
    stepFor(3);
    const std::string kept = gameState();
    const float time = table->getPlayTime();
    table->saveSuspendedState(false);

    scratch.restart();
    ASSERT_TRUE(SK::read(SK::existpause));
    startScene();
    EXPECT_EQ(gameState(), kept);
    EXPECT_NEAR(table->getPlayTime(), time, 0.02f);
    EXPECT_EQ(placeFaults(), "");
    EXPECT_FALSE(SK::read(SK::existpause));
    EXPECT_EQ(SK::read(SK::pause), "");
    for (int i = 0; i < 6; ++i) {
        table->undo();
        settle();
    }
    EXPECT_EQ(table->getHistoryCount(), 0);
    EXPECT_EQ(tableText(), dealt);
}

// Random games through touches, written and read back every few moves as a resize does: each new
// table holds the same game, writes the same text again, and the last one undoes all the way back
// to the deal through every position of the game.
void roundTrips(SuspendTest& test, bool draw3, unsigned seed) {
    GameScene::setDealSeed(seed);
    test.restartWith(draw3);
    test.settle();
    while (test.table->getHistoryCount() > 0) {
        test.table->undo();
        test.settle();
    }
    const PlayFixture::Snapshot dealt = test.snapshot();

    test.restartWith(draw3);
    test.settle();
    std::map<int, std::string> seen;
    seen[test.table->getHistoryCount()] = test.tableText();
    std::mt19937 random(seed);
    int resumes = 0;
    for (int i = 0; i < 45 && !test.table->isClear(); ++i) {
        const std::vector<Move> moves = legalMoves(*test.table, true);
        if (moves.empty()) {
            break;
        }
        test.make(moves[random() % moves.size()]);
        test.settle();
        seen[test.table->getHistoryCount()] = test.tableText();
        if (i % 3 != 0) {
            continue;
        }
        SCOPED_TRACE("resumed after move " + std::to_string(i));
        const std::string state = test.gameState();
        PlayFixture::Snapshot places = test.snapshot();
        const float time = test.table->getPlayTime();
        test.table->saveSuspendedState(true);
        const std::string text = SK::read(SK::pause);

        test.resumeNow();
        EXPECT_FALSE(SK::read(SK::existpause));
        EXPECT_EQ(test.gameState(), state);
        // Six decimals hold a float's time to within a microsecond.
        EXPECT_NEAR(test.table->getPlayTime(), time, 2e-6f);
        EXPECT_EQ(test.placeFaults(), "");
        if (draw3) {
            // The waste is fanned from its order; the rest lies where it lay.
            EXPECT_EQ(test.wasteSlots(), test.slotsFromOrder());
            for (const auto& c : test.table->getOpened()) {
                places.places.erase(PlayFixture::codeOf(c, false));
            }
        }
        EXPECT_EQ(test.differences(places), "");
        test.table->saveSuspendedState(true);
        EXPECT_EQ(SK::read(SK::pause), text);
        test.table->cleanSuspendedState();
        test.step();
        ++resumes;
    }
    ASSERT_FALSE(test.table->isClear()) << "the random game was won; pick another seed";
    ASSERT_GE(resumes, 10);

    while (test.table->getHistoryCount() > 0) {
        test.table->undo();
        test.settle();
        if (auto it = seen.find(test.table->getHistoryCount()); it != seen.end()) {
            EXPECT_EQ(test.tableText(), it->second)
                << "after undoing to move " << test.table->getHistoryCount();
        }
    }
    EXPECT_EQ(test.differences(dealt), "");
}

TEST_F(SuspendTest, RandomGamesInDrawOneComeBackWholeAtEveryPoint) {
    roundTrips(*this, false, 5);
}

TEST_F(SuspendTest, RandomGamesInDrawThreeComeBackWholeAtEveryPoint) {
    roundTrips(*this, true, 11);
}

struct BrokenCase {
    const char* name;
    // Makes the broken text from a sound record of the table.
    std::function<std::string(const std::string&)> make;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenRecordTest : public SuspendTest, public ::testing::WithParamInterface<BrokenCase> {};

// A record that cannot give a sound game is dropped with one line in the log, and the new table
// deals a new game in the mode of the settings, exactly as without a record.
TEST_P(BrokenRecordTest, IsClearedAndANewGameDealt) {
    restartWith(false, true, false);
    settle();
    const std::string dealt = tableText();
    tapStock();
    settle();
    table->saveSuspendedState(true);
    const std::string sound = SK::read(SK::pause);
    std::string broken = GetParam().make(sound);
    // The record says draw-three; the settings say draw-one.
    const std::size_t mode = broken.find("\"draw3\":0");
    if (mode != std::string::npos) {
        broken.replace(mode, 9, "\"draw3\":1");
    }
    ASSERT_NE(broken, sound);
    SK::write(SK::existpause, true);
    SK::write(SK::pause, broken);
    SK::flush();

    test_support::LogCapture log;
    startScene();
    settle();
    EXPECT_EQ(log.count("suspended game is unsound"), 1) << log.all();
    EXPECT_FALSE(SK::read(SK::existpause));
    EXPECT_EQ(SK::read(SK::pause), "");
    EXPECT_EQ(tableText(), dealt);
    EXPECT_EQ(table->getHistoryCount(), 0);
    EXPECT_FALSE(table->isDraw3());
}

// The text from the first `key` up to the next `until` (`until` itself kept, or dropped when
// `dropUntil`), replaced by `by`.
std::string spliced(const std::string& text, const std::string& key, const std::string& until,
                    const std::string& by, bool dropUntil = false) {
    const std::size_t from = text.find(key);
    const std::size_t to = from == std::string::npos ? from : text.find(until, from);
    if (to == std::string::npos) {
        ADD_FAILURE() << key << " .. " << until;
        return text;
    }
    return text.substr(0, from) + by + text.substr(to + (dropUntil ? until.size() : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Records, BrokenRecordTest,
    ::testing::Values(
        BrokenCase{"WonWithoutPiles", [](const std::string&) { return "{\"clear\":1}"; }},
        BrokenCase{"DoesNotParse", [](const std::string& t) { return t.substr(0, t.size() - 9); }},
        BrokenCase{"SixLines",
                   [](const std::string& t) {
                       // The first pile holds one card: drop the pile.
                       return spliced(t, "[[{", "],[", "[[", true);
                   }},
        BrokenCase{"LinesNotAnArray",
                   [](const std::string& t) {
                       return spliced(t, "\"lines\"", ",\"homecells\"", "\"lines\":7");
                   }},
        BrokenCase{"ThreeHomecells",
                   [](const std::string& t) {
                       return spliced(t, "\"homecells\"", ",\"deck\"", "\"homecells\":[[],[],[]]");
                   }},
        BrokenCase{"HomecellsNotAnArray",
                   [](const std::string& t) {
                       return spliced(t, "\"homecells\"", ",\"deck\"", "\"homecells\":{}");
                   }},
        BrokenCase{"SuitOutOfRange",
                   [](const std::string& t) {
                       std::string out = t;
                       out[t.find("\"suit\":") + 7] = '7';
                       return out;
                   }},
        BrokenCase{"ValueOutOfRange",
                   [](const std::string& t) {
                       const std::size_t at = t.find("\"val\":") + 6;
                       const std::size_t end = t.find(',', at);
                       return t.substr(0, at) + "14" + t.substr(end);
                   }},
        BrokenCase{"ACardMissing",
                   [](const std::string& t) {
                       return spliced(t, "\"deck\":[{", "},", "\"deck\":[", true);
                   }},
        BrokenCase{"HistoryNamesNoPile",
                   [](const std::string& t) {
                       const std::size_t at = t.find("\"v\":9}");
                       return at == std::string::npos
                                  ? t
                                  : t.substr(0, at) + "\"v\":7}" + t.substr(at + 6);
                   }}),
    [](const auto& info) { return test_support::caseName(info.index, info.param.name); });

struct ResizeCase {
    const char* name;
    // Brings the table to the moment of the resize.
    std::function<void(SuspendTest&)> setUp;
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ResizeTest : public SuspendTest, public ::testing::WithParamInterface<ResizeCase> {};

// Resized while its cards fly, the table comes back at the new size with the same game, every
// card at rest at its new place.
TEST_P(ResizeTest, MidAnimationTheNewTableHoldsTheSameGame) {
    GetParam().setUp(*this);
    ASSERT_FALSE(table->isAtRest()) << "nothing moves at the resize";
    const std::string state = gameState();
    const float time = table->getPlayTime();
    resize(540, 900);
    EXPECT_EQ(gameState(), state);
    EXPECT_EQ(cardsOnTable(), 52u);
    EXPECT_NEAR(table->getPlayTime(), time, 0.02f);
    EXPECT_EQ(placeFaults(), "");
    EXPECT_EQ(table->getCardScale(), std::min(540.0f / 200 / 7.4f, 900.0f / 300 / 7.4f));
    if (table->isDraw3()) {
        EXPECT_EQ(wasteSlots(), slotsFromOrder());
    }
}

void midDeal(SuspendTest& t) {
    t.restartWith(false);
    t.step(20);
}

void midDealOfThree(SuspendTest& t) {
    t.restartWith(true);
    t.step(75);
}

void midAutomaticMoves(SuspendTest& t) {
    t.restartWith(false);
    t.settle();
    // Three cycles send d1, d2 and d3 home; the face-down cards stop the draws.
    t.setTable(
        "0: d4 d3 d2 d1\n1:" + restFaceDown({"d1", "d2", "d3", "d4", "c1", "c2", "s1", "h13"}) +
        " h13\n11: c1 c2\n13: s1\n");
    t.table->autoMoveToHomecell(0.37f);
    t.stepFor(0.7f);
}

void midDrawOfThree(SuspendTest& t) {
    t.restartWith(true, true, false);
    t.settle();
    for (int i = 0; i < 3; ++i) {
        t.tapStock();
        t.settle();
    }
    t.tapStock();
    t.step(3);
}

INSTANTIATE_TEST_SUITE_P(Moments, ResizeTest,
                         ::testing::Values(ResizeCase{"DuringTheDeal", midDeal},
                                           ResizeCase{"DuringTheDealInDrawThree", midDealOfThree},
                                           ResizeCase{"DuringTheAutomaticMoves", midAutomaticMoves},
                                           ResizeCase{"DuringADrawOfThree", midDrawOfThree}),
                         [](const auto& info) {
                             return test_support::caseName(info.index, info.param.name);
                         });

struct WinCase {
    const char* name;
    // Seconds from the winning tap to the resize.
    float wait;
};

void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class WonGameTest : public SuspendTest, public ::testing::WithParamInterface<WinCase> {};

// A won game is not kept on the way to the background, but a resize keeps it: the new table shows
// the win's label in full and no cards, takes no undo, and the win is counted once.
TEST_P(WonGameTest, IsKeptAcrossAResizeOnly) {
    restartWith(false);
    settle();
    setTable("0: h13\n10:" + run("d", 13) + "\n11:" + run("c", 13) + "\n12:" + run("h", 12) +
             "\n13:" + run("s", 13) + "\n");
    tap(card("h13"));
    ASSERT_TRUE(table->isClear());
    stepFor(GetParam().wait);
    table->saveSuspendedState(false);
    EXPECT_FALSE(SK::read(SK::existpause));
    const int moves = table->getHistoryCount();
    const float time = table->getPlayTime();

    resize(600, 1000);
    EXPECT_TRUE(table->isClear());
    EXPECT_TRUE(table->isInputLocked());
    EXPECT_EQ(table->getHistoryCount(), moves);
    EXPECT_NEAR(table->getPlayTime(), time, 2e-6f);
    EXPECT_EQ(cardsOnTable(), 0u);
    ASSERT_NE(congraLabel(), nullptr);
    EXPECT_EQ(congraLabel()->getOpacity(), 255);
    EXPECT_FALSE(SK::read(SK::existpause));

    table->undo();
    stepFor(3);
    EXPECT_EQ(table->getHistoryCount(), moves);
    EXPECT_NEAR(table->getPlayTime(), time, 2e-6f);
    EXPECT_EQ(SK::read(SK::wincount, false), 1);
    EXPECT_EQ(SK::read(SK::playcount, false), 1);
}

// The process may end while the app is in the background, before the last card of a win lands:
// the win is counted on the way there, on disk, and once only when the card lands after all.
TEST_F(SuspendTest, AWinStillLandingIsCountedOnceOnTheWayToTheBackground) {
    restartWith(false);
    settle();
    setTable("0: h13\n10:" + run("d", 13) + "\n11:" + run("c", 13) + "\n12:" + run("h", 12) +
             "\n13:" + run("s", 13) + "\n");
    tap(card("h13"));
    ASSERT_TRUE(table->isClear());
    step(2);
    ASSERT_TRUE(card("h13")->getMoving()) << "the last card has landed already";
    table->saveSuspendedState(false);
    EXPECT_FALSE(SK::read(SK::existpause));
    EXPECT_EQ(SK::read(SK::wincount, false), 1);
    EXPECT_EQ(SK::read(SK::playcount, false), 1);

    stepFor(3);
    EXPECT_EQ(SK::read(SK::wincount, false), 1);
    EXPECT_EQ(SK::read(SK::playcount, false), 1);
    scratch.restart();
    EXPECT_EQ(SK::read(SK::wincount, false), 1);
}

// A rebuilt table counts its play time on from the record's time: the time played since the last
// touch goes into the total with the record, whether a resize or the background wrote it, and is
// not counted again once play goes on.
TEST_F(SuspendTest, ThePlayTimeUpToTheRecordGoesIntoTheTotalOnce) {
    for (const bool resized : {true, false}) {
        SCOPED_TRACE(resized ? "a resize" : "the background and a new process");
        SK::write(SK::alltime, 0.0f);
        restartWith(false, true, false);
        settle();
        for (int i = 0; i < 6; ++i) {
            tapStock();
            settle();
        }
        // Three seconds without a touch, then the record.
        stepFor(3);
        const float recorded = table->getPlayTime();
        if (resized) {
            resize(600, 1024);
        } else {
            table->saveSuspendedState(false);
            scratch.restart();
            startScene();
        }
        ASSERT_TRUE(SK::read(SK::alltime) > 0);
        EXPECT_NEAR(SK::read(SK::alltime), recorded, 1e-3f);
        stepFor(2);
        ASSERT_FALSE(table->getOpened().empty());
        tap(table->getOpened().back().get());
        // Every touch of a card brings the total up to the game's clock: nothing lost, nothing
        // twice.
        EXPECT_NEAR(SK::read(SK::alltime), table->getPlayTime(), 1e-3f);
        settle();
        resizeView(kWidth, kHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, WonGameTest,
                         ::testing::Values(WinCase{"BeforeTheLastCardLands", 2 * 1.0f / 60},
                                           WinCase{"DuringTheFlyOff", 2.5f}),
                         [](const auto& info) {
                             return test_support::caseName(info.index, info.param.name);
                         });

// Cards rebuilt into a draw-three waste take their fan slots from their order, so the fan shows
// the three top cards apart with the top card rightmost.
TEST_F(SuspendTest, AResumedDrawThreeWasteIsFannedFromItsOrder) {
    restartWith(true);
    settle();
    setTable("0: s13\nwaste: d9 c9 h5 d6 c7\n10: d1\nstock:" +
             restFaceDown({"s13", "d9", "c9", "h5", "d6", "c7", "d1"}) + "\n");
    table->saveSuspendedState(true);
    resumeNow();
    ASSERT_TRUE(table->isDraw3());
    EXPECT_EQ(wasteSlots(), "2 2 2 1 0");
    EXPECT_EQ(placeFaults(), "");
    const float top = card("c7")->getPositionX();
    const float below = card("d6")->getPositionX();
    const float third = card("h5")->getPositionX();
    EXPECT_NEAR(top - below, 29, 0.01f);
    EXPECT_NEAR(below - third, 29, 0.01f);
    EXPECT_EQ(card("d9")->getPositionX(), third);
}

// Taking back a turn of the waste brings its cards back in their old order, fanned from that
// order rather than by the draws made after the turn.
TEST_F(SuspendTest, AnUndoneTurnOfTheWasteIsFannedFromItsOrder) {
    restartWith(true, true, false);
    settle();
    setTable("stock: [s8] [d6] [c9] [d1] [h7] [s5]\n");
    tapStock(); // s5, h7, d1
    settle();
    tap(card("d1"));
    settle();
    tapStock(); // c9, d6, s8
    settle();
    ASSERT_EQ(tableText(), "waste: s5 h7 c9 d6 s8\n10: d1\n");
    tapStock(); // the turn
    settle();
    tapStock(); // s5, h7, c9 again, now in other slots
    settle();
    table->undo();
    settle();
    table->undo();
    settle();
    ASSERT_EQ(tableText(), "waste: s5 h7 c9 d6 s8\n10: d1\n");
    EXPECT_EQ(wasteSlots(), "2 2 2 1 0");
    EXPECT_EQ(placeFaults(), "");
    EXPECT_NEAR(card("s8")->getPositionX() - card("d6")->getPositionX(), 29, 0.01f);
    EXPECT_NEAR(card("d6")->getPositionX() - card("c9")->getPositionX(), 29, 0.01f);
}

} // namespace
} // namespace table_testing
