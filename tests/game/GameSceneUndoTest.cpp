#include "TablePlay.h"

#include <ostream>
#include <random>

namespace table_testing {
namespace {

class UndoTest : public PlayFixture {};

// A long random game through touches, then undo back to the deal: after every undo that ends on
// a position the game passed through, the piles, the sides and the places on screen are exactly
// as they were then.
//
// In draw-three the game never turns the waste over: an undone turn brings the cards back in their
// old order but fans them again from that order (nothing records the slots they had), so their
// places in the fan may differ. The turn itself is undone exactly in draw-one.
void playAndUndo(UndoTest& test, bool draw3, unsigned seed) {
    test.restartWith(draw3);
    test.settle();
    GameScene& table = *test.table;

    std::map<int, PlayFixture::Snapshot> seen;
    seen[table.getHistoryCount()] = test.snapshot();
    std::mt19937 random(seed);
    for (int i = 0; i < 60 && !table.isClear(); ++i) {
        const std::vector<Move> moves = legalMoves(table, !draw3);
        if (moves.empty()) {
            break;
        }
        const Move& move = moves[random() % moves.size()];
        const int before = table.getHistoryCount();
        test.make(move);
        test.settle();
        ASSERT_GT(table.getHistoryCount(), before) << "move " << i << " counted nothing";
        seen[table.getHistoryCount()] = test.snapshot();
    }
    ASSERT_FALSE(table.isClear()) << "the random game was won; pick another seed";
    ASSERT_GE(seen.size(), 30u);

    int compared = 0;
    while (table.getHistoryCount() > 0) {
        table.undo();
        test.settle();
        if (auto it = seen.find(table.getHistoryCount()); it != seen.end()) {
            EXPECT_EQ(test.differences(it->second), "")
                << "after undoing to move " << table.getHistoryCount();
            ++compared;
        }
    }
    // Every position but the last one, which the first undo leaves.
    EXPECT_EQ(compared, static_cast<int>(seen.size()) - 1);
}

TEST_F(UndoTest, RandomGameThroughTouchesUndoesToEveryPositionInDrawOne) {
    playAndUndo(*this, false, 7);
}

TEST_F(UndoTest, RandomGameThroughTouchesUndoesToEveryPositionInDrawThree) {
    playAndUndo(*this, true, 17);
}

TEST_F(UndoTest, AtTheDealUndoDoesNothingAndPlaysNothing) {
    restartWith(false, true, false);
    settle();
    ASSERT_EQ(table->getHistoryCount(), 0);
    const Snapshot dealt = snapshot();
    takePlayedSounds();
    table->undo();
    step(30);
    EXPECT_EQ(table->getHistoryCount(), 0);
    EXPECT_EQ(differences(dealt), "");
    EXPECT_TRUE(takePlayedSounds().empty());
}

// Each case: a table, the touches made on it, and the number of undos that restore it exactly.
struct UndoCase {
    const char* name;
    bool draw3;
    const char* picture;
    // "stock" taps the stock; a card code taps that card; "code>line" drags it onto the pile.
    std::vector<std::string> touches;
    int undos;
};

// Test names and failure messages show the case by its name.
void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name;
}

class UndoCaseTest : public PlayFixture, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoCaseTest, TheUndosRestoreTheTableAndOneFewerDoesNot) {
    const UndoCase& c = GetParam();
    restartWith(c.draw3);
    setTable(c.picture);
    const int start = table->getHistoryCount();
    const Snapshot before = snapshot();
    for (const std::string& touch : c.touches) {
        if (touch == "stock") {
            tapStock();
        } else if (const auto arrow = touch.find('>'); arrow != std::string::npos) {
            CardSprite* moved = card(touch.substr(0, arrow));
            ASSERT_NE(moved, nullptr) << touch;
            drag(moved, dropPointFor(std::stoi(touch.substr(arrow + 1))));
        } else {
            ASSERT_NE(card(touch), nullptr) << touch;
            tap(card(touch));
        }
        settle();
    }
    ASSERT_EQ(table->getHistoryCount(), start + c.undos);
    for (int i = 0; i < c.undos - 1; ++i) {
        table->undo();
    }
    settle();
    EXPECT_NE(tableText(), before.piles);
    table->undo();
    settle();
    EXPECT_EQ(differences(before), "");
    EXPECT_EQ(table->getHistoryCount(), start);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, UndoCaseTest,
    ::testing::Values(
        UndoCase{"DrawOfThreeGoesBackInStockOrder",
                 true,
                 "0: s13\nwaste: d9 c9\nstock: [h5] [d6] [c7] [s8] [h9]\n",
                 {"stock"},
                 1},
        UndoCase{"TurningTheWasteOverGoesBackFaceUpInOrder",
                 false,
                 "0: s13\nwaste: d9 c9 h5 d6 c7\n",
                 {"stock"},
                 1},
        UndoCase{"UncoveredCardTurnsBackDown", false, "0: [c5] [h9] d8\n1: s9\n", {"d8>1"}, 1},
        UndoCase{"TapWithTwoAutomaticMovesNeedsThreeUndos",
                 false,
                 "0: [s9] s2\n1: [c9] d2\n2: d1\n11: c1\n13: s1\n",
                 {"d1"},
                 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Drawing again after an undone draw of three shows the same three cards in the same fan.
TEST_F(UndoTest, DrawOfThreeRedrawnAfterUndoShowsTheSameCards) {
    restartWith(true);
    setTable("0: s13\nstock: [h5] [d6] [c7] [s8] [h9]\n");
    tapStock();
    settle();
    const Snapshot drawn = snapshot();
    table->undo();
    settle();
    tapStock();
    settle();
    EXPECT_EQ(differences(drawn), "");
}

} // namespace
} // namespace table_testing
