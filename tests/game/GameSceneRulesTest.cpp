#include "TableFixture.h"
#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using table_testing::TableFixture;

// A loose card, in no pile, to ask the rules about.
engine::RefPtr<CardSprite> loose(Suit suit, int val, bool faceDown = false) {
    return CardSprite::createWith(suit, val, faceDown);
}

class GameSceneRulesTest : public TableFixture {};

TEST_F(GameSceneRulesTest, WhereACardMayBePut) {
    struct Case {
        const char* picture;
        Suit suit;
        int val;
        int line;
        bool allowed;
    };
    const Case cases[] = {
        {"0: c7", Heart, 6, 0, true},   // red on black, one lower
        {"0: d7", Heart, 6, 0, false},  // same colour
        {"0: c7", Heart, 5, 0, false},  // not one lower
        {"0: [c7]", Heart, 6, 0, true}, // the side of the top card is not looked at
        {"", Spade, 12, 3, false},      // a queen on an empty pile
        {"", Spade, 13, 3, true},       // a king
        {"", Heart, 1, 12, true},       // an ace on its own empty foundation
        {"", Heart, 1, 10, false},      // on another suit's
        {"", Heart, 2, 12, false},      // a two on an empty foundation
        {"12: h1", Heart, 2, 12, true},  {"12: h1", Heart, 3, 12, false},
        {"10: d1", Heart, 2, 10, false}, // one higher, other suit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " / " + std::to_string(c.suit) + "," +
                     std::to_string(c.val) + " -> " + std::to_string(c.line));
        setTable(c.picture);
        EXPECT_EQ(table->chkCanMoveTo(loose(c.suit, c.val), c.line), c.allowed);
    }
}

TEST_F(GameSceneRulesTest, WhatMayBePickedUp) {
    setTable("0: [s9] h8 c7 d6\n"
             "1: h8 d7\n"
             "2: c5");
    EXPECT_FALSE(table->chkCanStartMove(card("s9")));             // face down
    EXPECT_TRUE(table->chkCanStartMove(table->getLines()[0][1])); // the whole alternating run
    EXPECT_TRUE(table->chkCanStartMove(card("d6")));
    EXPECT_FALSE(table->chkCanStartMove(table->getLines()[1][0])); // covered by the same colour
    EXPECT_TRUE(table->chkCanStartMove(table->getLines()[1][1]));

    CardSprite* five = card("c5");
    five->flipfacedown(0);
    five->flipfaceup(0); // face up again in the model, the flip still to run
    step(2);
    ASSERT_TRUE(five->getFliping());
    EXPECT_FALSE(table->chkCanStartMove(five));
}

TEST_F(GameSceneRulesTest, WhichCardGoesHomeSafely) {
    struct Case {
        const char* picture;
        Suit suit;
        int val;
        bool safe;
    };
    const Case cases[] = {
        // The red five: both black foundations at 3 or more, one at 4.
        {"12: h1 h2 h3 h4\n11: c1 c2 c3 c4\n13: s1 s2 s3", Heart, 5, true},
        {"12: h1 h2 h3 h4\n11: c1 c2 c3 c4\n13: s1 s2", Heart, 5, false},
        {"12: h1 h2 h3 h4\n11: c1 c2 c3\n13: s1 s2 s3", Heart, 5, false},
        // A black card looks at diamonds and hearts.
        {"11: c1 c2\n10: d1 d2\n12: h1", Club, 3, true},
        {"11: c1 c2\n10: d1\n12: h1", Club, 3, false},
        // Aces and twos always, once next.
        {"", Diamond, 1, true},
        {"13: s1", Spade, 2, true},
        // Never a card that is not next on its foundation.
        {"", Diamond, 2, false},
        {"12: h1 h2 h3\n11: c1 c2 c3 c4 c5\n13: s1 s2 s3 s4 s5", Heart, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " / " + std::to_string(c.suit) + "," +
                     std::to_string(c.val));
        setTable(c.picture);
        EXPECT_EQ(table->shouldIgotohomecell(loose(c.suit, c.val)), c.safe);
    }
    EXPECT_FALSE(table->shouldIgotohomecell(nullptr));
    EXPECT_FALSE(table->shouldIgotohomecell(loose(Homecell, 1)));
}

TEST_F(GameSceneRulesTest, TapTargetOfTheWasteCard) {
    struct Case {
        const char* picture;
        int target;
    };
    const Case cases[] = {
        // h3 is legal at home but not safe (no black card home): a tableau pile first.
        {"12: h1 h2\n4: s4\nwaste: h3", 4},
        {"2: c4\n5: s4\nwaste: h3", 2}, // the first of two piles
        // only its foundation takes it
        {"12: h1 h2\n1: d4\nwaste: h3", homecellFor(Heart)},
        // safe: home first
        {"12: h1 h2\n11: c1\n13: s1 s2\n4: s4\nwaste: h3", homecellFor(Heart)},
        {"4: d4\nwaste: h3", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        setTable(c.picture);
        EXPECT_EQ(table->autoTarget(table->getOpened().back(), 1), c.target);
    }
}

TEST_F(GameSceneRulesTest, TapTargetOfATableauCardPrefersHomeOnlyAlone) {
    setTable("12: h1 h2\n"
             "0: d9 h3\n"
             "4: s4\n"
             "6: c4");
    CardSprite* three = card("h3");
    EXPECT_EQ(table->autoTarget(three, 1), homecellFor(Heart));
    EXPECT_EQ(table->autoTarget(three, 2), 4); // a run never goes home
    setTable("0: d9 h3\n"
             "3: d4");
    EXPECT_EQ(table->autoTarget(card("h3"), 2), -1);
}

TEST_F(GameSceneRulesTest, DropTargetIsThePileUnderTheWidenedCard) {
    setTable("1: c4\n"
             "2: h4\n"
             "5: h5 s6 d3");
    CardSprite* three = card("d3");
    touchBegin(three->getPosition()); // picks the three up, as a drag does
    ASSERT_EQ(table->getMovingCards().size(), 1u);

    const float width = three->getBoundingBox().size.width;
    const engine::Vec2 pile1 = table->getLinePos(1);
    const float y = pile1.y - 200;
    three->setPosition(pile1.x + 0.8f * width, y); // off the card, inside the 1.77-wide zone
    EXPECT_EQ(table->manualTarget(three), 1);
    three->setPosition(pile1.x + 0.9f * width, y); // outside it
    EXPECT_EQ(table->manualTarget(three), -1);
    three->setPosition(table->getLinePos(2).x, y); // over h4: the same colour
    EXPECT_EQ(table->manualTarget(three), -1);
    touchEnd(three->getPosition());
}

TEST_F(GameSceneRulesTest, DropInTheTopRowGoesHomeOnlyWithOneCard) {
    setTable("10: d1\n"
             "5: s9 d2");
    CardSprite* two = card("d2");
    touchBegin(two->getPosition());
    ASSERT_EQ(table->getMovingCards().size(), 1u);
    two->setPosition(table->getLinePos(homecellFor(Diamond)));
    EXPECT_EQ(table->manualTarget(two), homecellFor(Diamond));
    touchEnd(two->getPosition());

    setTable("10: d1\n"
             "6: d2 s1");
    two = card("d2");
    touchBegin(two->getPosition() + engine::Vec2(0, 40)); // the strip of d2 above s1
    ASSERT_EQ(table->getMovingCards().size(), 2u);
    two->setPosition(table->getLinePos(homecellFor(Diamond)));
    EXPECT_EQ(table->manualTarget(two), -1);
    touchEnd(two->getPosition());
}

TEST_F(GameSceneRulesTest, ReplaceCardMovesToTheEndAndRecordsWhereFrom) {
    setTable("stock: [c2] [h9]\n"
             "waste: d4");
    CardSprite* nine = card("h9");
    table->replaceCard(nine, kOpenedLine, 5);
    EXPECT_EQ(tableText(), "waste: d4 [h9]\nstock: [c2]\n");
    EXPECT_EQ(nine->getLine(), kOpenedLine);
    EXPECT_EQ(nine->checkLastHistory(5), kDeckLine);

    table->replaceCard(nine, kDeckLine, -1); // no entry
    EXPECT_EQ(nine->getHistory().size(), 1u);
    EXPECT_EQ(tableText(), "waste: d4\nstock: [c2] [h9]\n");
}

TEST_F(GameSceneRulesTest, MissingCardIsLoggedAndHasNoNextCard) {
    setTable("3: c9 h8");
    test_support::LogCapture log;
    const engine::RefPtr<CardSprite> stray = loose(Heart, 5);
    stray->setLine(3);
    EXPECT_EQ(table->getNextCard(stray), nullptr);
    EXPECT_EQ(table->getNextCard(card("c9")), card("h8"));
    EXPECT_EQ(table->getNextCard(card("h8")), nullptr);
    const std::vector<test_support::LogCapture::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << log.all();
    EXPECT_EQ(lines[0].text, "getNextCard: Not exist the card(2 5) in LINE(3)");
    // The game's own lines carry its tag, not the engine's.
    EXPECT_EQ(lines[0].tag, "klondike");
}

} // namespace
