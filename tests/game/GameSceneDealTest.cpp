#include "TableFixture.h"
#include "app/ShadowRenderTexture.h"
#include "store/SettingsKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Vec2;
using table_testing::TableFixture;

// The deal's shuffle: seeded, then 52 swaps with rand() % 52.
std::vector<int> shuffledIds(unsigned seed) {
    std::vector<int> ids;
    for (int id = 1; id <= 52; ++id) {
        ids.push_back(id);
    }
    std::srand(seed);
    for (int i = 0; i < 52; ++i) {
        std::swap(ids[static_cast<std::size_t>(i)],
                  ids[static_cast<std::size_t>(std::rand() % 52)]);
    }
    return ids;
}

// Card number n is suit (n - 1) / 13 and value n mod 13 + 1.
std::string codeOfId(int id, bool faceDown) {
    const std::string code = std::string(1, "dchs"[(id - 1) / 13]) + std::to_string(id % 13 + 1);
    return faceDown ? "[" + code + "]" : code;
}

// The ids at the top of the seven piles: line i takes i + 1 cards from the end of the list.
std::vector<int> topIds(const std::vector<int>& ids) {
    std::vector<int> tops;
    for (int line = kFirstTableauLine, next = 51; line <= kLastTableauLine;
         next -= line + 1, ++line) {
        tops.push_back(ids[static_cast<std::size_t>(next - line)]);
    }
    return tops;
}

// A seed whose deal turns up no ace, so nothing goes home once the deal has settled.
unsigned quietSeed() {
    for (unsigned seed = 1;; ++seed) {
        bool ace = false;
        for (int id : topIds(shuffledIds(seed))) {
            ace = ace || id % 13 + 1 == 1;
        }
        if (!ace) {
            return seed;
        }
    }
}

class GameSceneDealTest : public TableFixture {
protected:
    void dealWith(unsigned seed) {
        GameScene::setDealSeed(seed);
        startScene();
    }

    // Steps `frames` frames; the first fault of the resting cards' drawing order, with its
    // frame, or empty.
    std::string watchRestingOrder(int frames) {
        std::string first;
        for (int frame = 1; frame <= frames; ++frame) {
            step();
            const std::string faults = restingOrderFaults();
            if (first.empty() && !faults.empty()) {
                first = "frame " + std::to_string(frame) + ":\n" + faults;
            }
        }
        return first;
    }

    bool allAtRest() const {
        for (int line : kAllLines) {
            for (const auto& c : *table->pileForLine(line)) {
                if (c->getMoving() || c->getFliping() || c->getNumberOfRunningActions() != 0 ||
                    c->getLocalZOrder() != GameScene::kRestingCardZ) {
                    return false;
                }
            }
        }
        return true;
    }

    // A waste to turn over: no ace among it, so a draw-one draw sends nothing home, and a
    // face-down card that keeps the automatic moves from drawing on.
    static constexpr const char* kTurnOverTable =
        "1: [s13] d12\nwaste: c3 c4 c5 c6 c7 c8 c9 c10 c11 c12\n";
};

TEST_F(GameSceneDealTest, PilesFollowTheShuffle) {
    const unsigned seed = quietSeed();
    const std::vector<int> ids = shuffledIds(seed);
    dealWith(seed);

    // Line 0 holds id[51]; line 1 id[50] (bottom) and id[49]; ...; only the tops face up. The
    // stock holds id[0] at the bottom up to id[23] on top.
    std::string expected;
    std::size_t next = 51;
    for (int line = kFirstTableauLine; line <= kLastTableauLine; ++line) {
        expected += std::to_string(line) + ":";
        for (int n = 0; n <= line; ++n, --next) {
            expected += " " + codeOfId(ids[next], n < line);
        }
        expected += "\n";
    }
    expected += "stock:";
    for (std::size_t k = 0; k < 24; ++k) {
        expected += " " + codeOfId(ids[k], true);
    }
    expected += "\n";
    EXPECT_EQ(tableText(), expected);
    EXPECT_EQ(table->getHistoryCount(), 0);

    stepFor(3);
    for (int line : kAllLines) {
        for (const auto& c : *table->pileForLine(line)) {
            SCOPED_TRACE(codeOf(c));
            EXPECT_EQ(c->getTag(), GameScene::kCardTag);
            EXPECT_TRUE(c->getHistory().empty());
            EXPECT_FALSE(c->getMoving());
            // The hop of a flip may leave a rounding error of its up-and-down move.
            EXPECT_NEAR(c->getPositionX(), table->getCardPos(c).x, 1e-3);
            EXPECT_NEAR(c->getPositionY(), table->getCardPos(c).y, 1e-3);
        }
    }
}

TEST_F(GameSceneDealTest, DealAnimatesRowByRowThenTheStock) {
    dealWith(quietSeed());
    const auto& lines = table->getLines();
    auto started = [](const CardSprite* c) { return c->getActionByTag(CardSprite::kMoveTag); };

    EXPECT_TRUE(started(lines[0][0])); // the first card leaves at once
    // The tops turn from 1.125 s on, pile 0 first.
    step(67); // 1.117 s
    EXPECT_FALSE(lines[0][0]->getFliping());
    step(); // 1.133 s
    EXPECT_TRUE(lines[0][0]->getFliping());
    EXPECT_FALSE(lines[1][1]->getFliping()); // 1.17 s
    // The seventh pile's top card is the 28th of the deal: 27 x 0.045 = 1.215 s. The stock's
    // last card left at 51 x 0.0225 = 1.1475 s.
    CardSprite* lastOfRows = lines[6][6];
    step(4); // 1.2 s
    EXPECT_FALSE(started(lastOfRows));
    EXPECT_TRUE(started(table->getDeck()[23]));
    step(); // 1.217 s
    EXPECT_TRUE(started(lastOfRows));
}

TEST_F(GameSceneDealTest, DrawThreeFansTheDrawnCards) {
    SettingsKeys::write(SettingsKeys::draw3, true);
    startScene();
    setTable("stock: [c5] [d9] [h2] [s7]");
    const int move = table->getHistoryCount();
    table->deckTapped(0);
    EXPECT_EQ(tableText(), "waste: s7 h2 d9\nstock: [c5]\n");
    EXPECT_EQ(table->getHistoryCount(), move + 1);
    const CardList& waste = table->getOpened();
    EXPECT_EQ(waste[0]->getTag(), 2);
    EXPECT_EQ(waste[1]->getTag(), 1);
    EXPECT_EQ(waste[2]->getTag(), 0);
    // Slot 0, the top card, is the rightmost; the slots lie 29 apart.
    const float x0 = table->getCardPos(waste[2]).x;
    EXPECT_NEAR(table->getCardPos(waste[1]).x, x0 - 29, 1e-3);
    EXPECT_NEAR(table->getCardPos(waste[0]).x, x0 - 58, 1e-3);
    for (const auto& c : waste) {
        EXPECT_EQ(c->getHistory(), (std::map<int, int>{{move, 9}}));
    }

    // Two cards left: both drawn, slots 2 and 1, none at 0.
    setTable("stock: [c5] [d9]");
    table->deckTapped(0);
    EXPECT_EQ(tableText(), "waste: d9 c5\n");
    EXPECT_EQ(table->getOpened()[0]->getTag(), 2);
    EXPECT_EQ(table->getOpened()[1]->getTag(), 1);
}

TEST_F(GameSceneDealTest, TurningTheWasteOverKeepsTheFirstPassOrder) {
    // The face-down card keeps the automatic moves from drawing on after a draw.
    setTable("1: [s13] d12\n"
             "waste: c3 c4 c5 c6 c7 c8 c9 c10 c11 c12");
    const int before = table->getHistoryCount();
    table->deckTapped(0);
    EXPECT_EQ(tableText(),
              "1: [s13] d12\nstock: [c12] [c11] [c10] [c9] [c8] [c7] [c6] [c5] [c4] [c3]\n");
    EXPECT_EQ(table->getHistoryCount(), before + 1);
    for (const auto& c : table->getDeck()) {
        EXPECT_EQ(c->checkLastHistory(before), kOpenedLine);
    }

    // The waste's top card leaves at once, its bottom card 9 x 0.0275 = 0.2475 s later.
    CardSprite* first = card("c12");
    CardSprite* last = card("c3");
    EXPECT_TRUE(first->getActionByTag(CardSprite::kMoveTag));
    step(14); // 0.233 s
    EXPECT_FALSE(last->getActionByTag(CardSprite::kMoveTag));
    EXPECT_FALSE(last->getFliping());
    step(); // 0.25 s
    EXPECT_TRUE(last->getActionByTag(CardSprite::kMoveTag));
    EXPECT_TRUE(last->getFliping());

    stepFor(1);
    table->deckTapped(0); // the next draw is the first card of the first pass
    EXPECT_EQ(table->getOpened().back().get(), last);
}

// Cards come to rest in whatever order their actions end, and a draw soon after the waste was
// turned over catches cards still on their way to the stock. However the moves overlap, the cards
// at rest in a pile draw bottom card first: the waste's top card is never hidden.
TEST_F(GameSceneDealTest, RestingCardsDrawInPileOrderWhenDrawingSoonAfterATurnOver) {
    for (const bool draw3 : {true, false}) {
        SettingsKeys::write(SettingsKeys::draw3, draw3);
        startScene();
        for (int offset = 0; offset <= 40; ++offset) {
            SCOPED_TRACE((draw3 ? "draw three, draw " : "draw one, draw ") +
                         std::to_string(offset) + " frames after the turn-over");
            setTable(kTurnOverTable);
            table->deckTapped(0); // the turn-over
            step(offset);
            table->deckTapped(0);
            EXPECT_EQ(watchRestingOrder(4), "");
            table->deckTapped(0);
            EXPECT_EQ(watchRestingOrder(90), "");
            EXPECT_TRUE(allAtRest());
        }
    }
}

// Undo sends cards back while others are still on their way; they too land in pile order.
TEST_F(GameSceneDealTest, RestingCardsDrawInPileOrderAfterQuickUndos) {
    for (const bool draw3 : {true, false}) {
        SettingsKeys::write(SettingsKeys::draw3, draw3);
        startScene();
        for (int offset = 0; offset <= 40; ++offset) {
            SCOPED_TRACE((draw3 ? "draw three, " : "draw one, ") + std::to_string(offset) +
                         " frames after the turn-over");
            setTable(kTurnOverTable);
            table->deckTapped(0);
            step(offset);
            table->deckTapped(0);
            EXPECT_EQ(watchRestingOrder(4), "");
            table->undo(); // the draw
            EXPECT_EQ(watchRestingOrder(4), "");
            table->undo(); // the turn-over
            EXPECT_EQ(watchRestingOrder(90), "");
            EXPECT_TRUE(allAtRest());
        }
    }
}

// The automatic moves of draw-one finish a game by drawing, turning the waste over and sending
// cards home in quick cycles; every pile, the foundations included, still draws in order.
TEST_F(GameSceneDealTest, RestingCardsDrawInPileOrderThroughTheAutomaticMoves) {
    std::string foundations;
    for (const auto& [line, suit] : {std::pair{10, "d"}, {11, "c"}, {12, "h"}, {13, "s"}}) {
        foundations += std::to_string(line) + ":";
        for (int v = 1; v <= 9; ++v) {
            foundations += std::string(" ") + suit + std::to_string(v);
        }
        foundations += "\n";
    }
    setTable("0: d13 s12\n1: c13 h12\n2: d10\n"
             "stock: [h13] [s13] [d12] [c12] [d11] [c11] [h11] [s11] [c10] [h10] [s10]\n" +
             foundations);
    table->autoMoveToHomecell(0.37f);
    ASSERT_TRUE(table->isClear());
    // Until the celebration flies the cards off, 1.4 s after the last one landed.
    std::string faults;
    for (int frame = 0; frame < 60 * 30 && !allAtRest(); ++frame) {
        const std::string now = watchRestingOrder(1);
        faults = faults.empty() ? now : faults;
    }
    EXPECT_EQ(faults, "");
    EXPECT_TRUE(allAtRest());
}

// The flip's hop goes up and down by the same offset, which in floats need not lead back to the
// same place; a card left a hair off makes its pile look as if it needed re-spacing.
TEST_F(GameSceneDealTest, DealtCardsRestExactlyOnTheirPlaces) {
    resizeView(768, 1024);
    dealWith(7);
    for (int frame = 0; frame < 60 * 5 && !allAtRest(); ++frame) {
        step();
    }
    ASSERT_TRUE(allAtRest());
    for (int line : kAllLines) {
        for (const auto& c : *table->pileForLine(line)) {
            EXPECT_EQ(c->getPosition(), table->getCardPos(c)) << codeOf(c) << " on " << line;
        }
    }
    table->deckTapped(0);
    for (const CardList& pile : table->getLines()) {
        for (const auto& c : pile) {
            EXPECT_EQ(c->getActionByTag(CardSprite::kRespaceTag), nullptr) << codeOf(c);
        }
    }
}

TEST_F(GameSceneDealTest, MovingCardIsLiftedUntilItRestsAgain) {
    setTable("1: [s13] d12\n"
             "stock: [c5]");
    const ShadowRenderTexture* movingShadow = nullptr;
    for (engine::Node* child : table->getChildren()) {
        if (child->getLocalZOrder() == GameScene::kMovingShadowZ) {
            movingShadow = dynamic_cast<ShadowRenderTexture*>(child);
        }
    }
    ASSERT_NE(movingShadow, nullptr);
    CardSprite* five = card("c5");
    auto lifted = [&] {
        const auto& nodes = movingShadow->getNodes();
        return std::find(nodes.begin(), nodes.end(), five) != nodes.end();
    };

    table->deckTapped(0); // a move of 0.27 s and a flip of 0.2 s
    EXPECT_EQ(five->getLocalZOrder(), GameScene::kMovingCardZ);
    EXPECT_TRUE(lifted());
    stepFor(0.25f); // the flip has ended, the move has not: still lifted
    EXPECT_FALSE(five->getFliping());
    EXPECT_EQ(five->getLocalZOrder(), GameScene::kMovingCardZ);
    EXPECT_TRUE(lifted());
    stepFor(0.05f);
    EXPECT_EQ(five->getLocalZOrder(), GameScene::kRestingCardZ);
    EXPECT_FALSE(lifted());
}

TEST_F(GameSceneDealTest, EmptyStockAndWasteDoNothing) {
    setTable("0: h4");
    stepFor(0.5f);
    takePlayedSounds();
    const int before = table->getHistoryCount();
    table->deckTapped(0);
    stepFor(0.5f);
    EXPECT_EQ(table->getHistoryCount(), before);
    EXPECT_EQ(tableText(), "0: h4\n");
    EXPECT_TRUE(takePlayedSounds().empty());
}

TEST_F(GameSceneDealTest, DeckButtonDrawsOnATapAndFollowsADrag) {
    SettingsKeys::write(SettingsKeys::usedeckbutton, true);
    startScene();
    setTable("1: [s13] d12\n"
             "stock: [c5] [d9] [h2]");
    engine::Node* button = table->getChildByTag(GameScene::kDeckButtonTag);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getLocalZOrder(), GameScene::kDeckButtonZ);
    const Vec2 start = button->getPosition();
    EXPECT_NEAR(start.x, kWidth * 0.5f, 1e-3);
    EXPECT_NEAR(start.y, kHeight * 0.4f, 1e-3);

    // 20 units of movement is still a tap: one draw.
    touchBegin(start);
    touchMove(start + Vec2(20, 0));
    touchEnd(start + Vec2(20, 0));
    EXPECT_EQ(tableText(), "1: [s13] d12\nwaste: h2\nstock: [c5] [d9]\n");
    EXPECT_NEAR(button->getPositionX(), start.x + 20, 1e-3);

    // Further is a drag: the button stays where it was dragged and nothing is drawn.
    const Vec2 from = button->getPosition();
    touchBegin(from);
    touchMove(from + Vec2(0, 15));
    touchMove(from + Vec2(0, 35));
    touchEnd(from + Vec2(0, 35));
    EXPECT_EQ(tableText(), "1: [s13] d12\nwaste: h2\nstock: [c5] [d9]\n");
    EXPECT_NEAR(button->getPositionX(), from.x, 1e-3);
    EXPECT_NEAR(button->getPositionY(), from.y + 35, 1e-3);
    EXPECT_TRUE(GameScene::deckButtonDragging);

    table->showDeckbutton(); // shown once only
    int buttons = 0;
    for (engine::Node* child : table->getChildren()) {
        buttons += child->getTag() == GameScene::kDeckButtonTag;
    }
    EXPECT_EQ(buttons, 1);
}

TEST_F(GameSceneDealTest, ChangeDeckPosMovesTheTopRowToTheOtherSide) {
    setTable("0: s8\nstock: [c5]\nwaste: d9\n10: d1");
    const Vec2 tableau = card("s8")->getPosition();
    EXPECT_NEAR(card("c5")->getPositionX(), kWidth - 64.8f, 0.01);
    EXPECT_NEAR(card("d1")->getPositionX(), 64.8f, 0.01);

    EXPECT_EQ(table->changeDeckPos(), 1);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::deckpos), 1);
    scratch.restart(); // flushed
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::deckpos), 1);
    EXPECT_NEAR(card("c5")->getPositionX(), 64.8f, 0.01);
    EXPECT_NEAR(card("d1")->getPositionX(), kWidth - 64.8f, 0.01);
    EXPECT_EQ(card("d9")->getPosition(), table->getCardPos(card("d9")));
    EXPECT_EQ(card("s8")->getPosition(), tableau);

    // The frames were rebuilt, not added to.
    int frames = 0;
    for (engine::Node* child : table->getChildren()) {
        frames += child->getTag() == GameScene::kPileFrameTag;
    }
    EXPECT_EQ(frames, 11);
    EXPECT_NEAR(table->getChildByName("circle")->getPositionX(), 64.8f + 0.26f, 0.01);

    EXPECT_EQ(table->changeDeckPos(), 0);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::deckpos), 0);
    EXPECT_NEAR(card("c5")->getPositionX(), kWidth - 64.8f, 0.01);
}

} // namespace
