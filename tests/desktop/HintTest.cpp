// The hint on the real table, headless: the solver's next move is shown by lifting the cards,
// nothing moves, and a lost game says so.
#include "desktop/Hint.h"

#include "../game/TableFixture.h"
#include "engine/nodes/Label.h"
#include "game/TablePosition.h"
#include "solver/Solver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using desktop::HintResult;

class HintTest : public table_testing::TableFixture {
protected:
    void settleDeal() {
        for (int i = 0; i < 60 * 10 && !table->isAtRest(); ++i) {
            step();
        }
    }
};

TEST_F(HintTest, LiftsTheCardOfTheNextMoveAndItsTargetWithoutMovingThem) {
    settleDeal();
    const std::string before = game::tablePosition(*table).text();
    const int movesBefore = table->getHistoryCount();
    const solver::Result result = solver::Solver().solve(game::tablePosition(*table));
    ASSERT_EQ(result.answer, solver::Answer::Winnable);
    const solver::Move next = result.moves.front();
    // A draw lifts the stock's top card; a play lifts the card and the card it goes onto.
    CardSprite* card = nullptr;
    CardSprite* target = nullptr;
    if (next.kind == solver::Move::Kind::Stock) {
        card = table->getDeck().back();
    } else {
        for (const auto& sprite : *table->pileForLine(next.from)) {
            if (solver::makeCard(sprite->getSuit(), sprite->getVal()) == next.card) {
                card = sprite;
            }
        }
        if (!table->pileForLine(next.to)->empty()) {
            target = table->pileForLine(next.to)->back();
        }
    }
    ASSERT_NE(card, nullptr);
    const float scale = card->getScale();

    EXPECT_EQ(desktop::showHint(*table), HintResult::Shown);
    stepFor(0.3f);
    // Asked again while lifted, the card does not grow further nor stay lifted.
    EXPECT_EQ(desktop::showHint(*table), HintResult::Shown);
    EXPECT_GT(card->getScale(), scale * 1.1f);
    if (target != nullptr) {
        EXPECT_GT(target->getScale(), scale * 1.1f);
    }
    stepFor(desktop::kHintLiftSeconds + 0.3f);
    EXPECT_FLOAT_EQ(card->getScale(), scale);
    EXPECT_EQ(game::tablePosition(*table).text(), before);
    EXPECT_EQ(table->getHistoryCount(), movesBefore);
}

TEST_F(HintTest, SaysSoWhenTheGameCanNoLongerBeWon) {
    // The two of spades on its ace, the other spades face down under them; all else is home.
    std::string picture = "0: [s1]";
    for (int v = 3; v <= 13; ++v) {
        picture += " [s" + std::to_string(v) + "]";
    }
    picture += " s2\n";
    const char* suits[] = {"d", "c", "h"};
    for (int s = 0; s < 3; ++s) {
        picture += std::to_string(10 + s) + ":";
        for (int v = 1; v <= 13; ++v) {
            picture += std::string(" ") + suits[s] + std::to_string(v);
        }
        picture += "\n";
    }
    setTable(picture);
    EXPECT_EQ(desktop::showHint(*table), HintResult::NoLongerWinnable);
    auto* label = dynamic_cast<engine::Label*>(table->getChildByTag(desktop::kHintLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), desktop::kNoLongerWinnableText);
    stepFor(2.5f);
    EXPECT_EQ(table->getChildByTag(desktop::kHintLabelTag), nullptr);
}

} // namespace
