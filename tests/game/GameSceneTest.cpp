#include "TableFixture.h"
#include "app/ShadowRenderTexture.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "store/SettingsKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Vec2;
using table_testing::TableFixture;

class GameSceneTest : public TableFixture {
protected:
    // The distance between the centres of the top two cards of a pile.
    float topStep(int line) {
        const CardList& pile = table->getLines()[static_cast<std::size_t>(line)];
        return table->getCardPos(pile[pile.size() - 2]).y - table->getCardPos(pile.back()).y;
    }

    int countTagged(int tag) const {
        int count = 0;
        for (engine::Node* child : table->getChildren()) {
            count += child->getTag() == tag;
        }
        return count;
    }
};

TEST_F(GameSceneTest, LayoutOfA720By1280Screen) {
    EXPECT_NEAR(table->getCardScale(), 0.4865f, 1e-4);
    EXPECT_NEAR(table->getFaceUpOffset(), 54.66f, 0.01);
    const Vec2 middle = table->getLinePos(3); // lineTopPos
    EXPECT_NEAR(middle.x, 360, 1e-3);
    EXPECT_NEAR(middle.y, 972.1f, 0.05);
    EXPECT_NEAR(table->getLinePos(4).x - middle.x, 101.4f, 0.05); // lineSpacing
    EXPECT_NEAR(table->getLinePos(0).x, 360 - 3 * 101.41f, 0.05);

    // The stock on the right (91 % of the width), the foundations from the left edge (9 %).
    setTable("stock: [c5]\n10: d1\n13: s1");
    EXPECT_NEAR(card("c5")->getPositionX(), 655.2f, 0.01);
    EXPECT_NEAR(card("c5")->getPositionY(), 1134.05f, 0.05); // topLeftPos.y
    EXPECT_NEAR(card("d1")->getPositionX(), 64.8f, 0.01);
    EXPECT_NEAR(card("s1")->getPositionX(), 64.8f + 3 * 101.41f, 0.05);

    // On the left, foundation 10 goes to the right edge and 13 three spacings inwards.
    SettingsKeys::write(SettingsKeys::deckpos, 1);
    startScene();
    setTable("stock: [c5]\n10: d1\n13: s1");
    EXPECT_NEAR(card("c5")->getPositionX(), 64.8f, 0.01);
    EXPECT_NEAR(card("d1")->getPositionX(), 655.2f, 0.01);
    EXPECT_NEAR(card("s1")->getPositionX(), 655.2f - 3 * 101.41f, 0.05);
}

TEST_F(GameSceneTest, FaceDownCardsTakeAShorterStep) {
    setTable("2: [s9] [d4] h8\n"
             "stock: [c1] [c2] [c3]");
    const float g = table->getFaceUpOffset();
    const Vec2 first = table->getLinePos(2);
    EXPECT_EQ(card("s9")->getPosition(), first);
    EXPECT_NEAR(card("d4")->getPositionY(), first.y - 0.38f * g, 1e-3);
    EXPECT_NEAR(card("h8")->getPositionY(), first.y - 0.76f * g, 1e-3);
    // The stock is a slanted stack, 0.24 up per card and 0.26 away from the screen's edge.
    const Vec2 slant = card("c3")->getPosition() - card("c1")->getPosition();
    EXPECT_NEAR(slant.x, 0.52f, 1e-3);
    EXPECT_NEAR(slant.y, 0.48f, 1e-3);
}

TEST_F(GameSceneTest, LongPileIsCompressedAndSpreadAgain) {
    startScene(200); // a banner band: 660 units from the first card to the bottom limit
    setTable("0: [s1] [s2] [s3] [s4] [s5] [s6] h13 c12 h11 c10 h9 c8 h7 c6 h5 c4 h3 c2 h1");
    const float room = table->getLinePos(0).y - (200 + 112);
    const float whole = 6 * 0.38f + 13;
    const float g = topStep(0);
    // Shrunk by factors of 0.9 just until the pile fits.
    EXPECT_LT(g, table->getFaceUpOffset());
    EXPECT_LE(whole * g, room);
    EXPECT_GT(whole * g / 0.9f, room);
    EXPECT_GE(card("h1")->getPositionY(), 200 + 112 - 1);

    // Seven cards leave: the step grows back at once for the cards placed now, and the rest of
    // the pile follows when re-spaced.
    const Vec2 before = card("c12")->getPosition();
    for (int i = 0; i < 7; ++i) {
        table->replaceCard(table->getLines()[0].back(), 1, -1);
    }
    EXPECT_NEAR(topStep(0), table->getFaceUpOffset(), 1e-3);
    EXPECT_EQ(card("c12")->getPosition(), before);
    table->fixLongline(true);
    EXPECT_EQ(card("c12")->getPosition(), before); // animated
    stepFor(0.3f);
    for (const auto& c : table->getLines()[0]) {
        EXPECT_EQ(c->getPosition(), table->getCardPos(c)) << codeOf(c);
    }

    // Without animation the cards are placed at once; the pile's second card tells whether the
    // pile is out of place.
    card("s2")->setPosition(0, 0);
    card("c12")->setPosition(0, 0);
    table->fixLongline(false);
    EXPECT_EQ(card("s2")->getPosition(), table->getCardPos(card("s2")));
    EXPECT_EQ(card("c12")->getPosition(), table->getCardPos(card("c12")));
}

TEST_F(GameSceneTest, PileStillGetsAStepWhenNoRoomIsLeft) {
    startScene(900); // the bottom limit lies above the tableau's first card
    setTable("0: [s9] h8 c7 d6");
    // The loop that shrinks the step cannot fit such a pile; it takes a fixed small step.
    const float g = topStep(0);
    EXPECT_GT(g, 2);
    EXPECT_LT(g, 10);
    EXPECT_NEAR(card("h8")->getPositionY(), table->getLinePos(0).y - 0.38f * g, 1e-3);
}

TEST_F(GameSceneTest, HeadUpDisplayShowsTimeAndMoves) {
    engine::Label* time = table->getTimeLabel();
    engine::Label* moves = table->getMoveLabel();
    ASSERT_NE(time, nullptr);
    ASSERT_NE(moves, nullptr);
    EXPECT_TRUE(time->hasFont());
    EXPECT_EQ(time->getFontFile(), "rounded-x-mplus-2p-regular.ttf");
    EXPECT_EQ(time->getString(), "0:00");
    EXPECT_EQ(moves->getString(), "0");
    EXPECT_EQ(time->getPosition().y, 112);
    EXPECT_EQ(moves->getPosition(), Vec2(kWidth, 112));

    table->timer(3725.9f - table->getPlayTime());
    EXPECT_EQ(time->getString(), "62:05");

    setTable("1: [s13] d12\n"
             "stock: [c7] [d9]");
    const int move = table->getHistoryCount();
    table->deckTapped(0);
    stepFor(0.1f);
    EXPECT_EQ(moves->getString(), std::to_string(move + 1));
    EXPECT_TRUE(time->isVisible());
}

TEST_F(GameSceneTest, StillTableLetsTheHostSleepFromOneShownSecondToTheNext) {
    // A host asleep through the quiet frames, stepping them when it wakes.
    struct Case {
        const char* name;
        bool showtime;
        int maxWakes; // in 4 s; stepping at every timer call would wake 40 times
    };
    // Once a second for the clock, and for the scene's own delayed work (the preload).
    const Case cases[] = {{"time shown", true, 6}, {"time hidden", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsKeys::write(SettingsKeys::showtime, c.showtime);
        startScene();
        for (int i = 0; i < 60 * 10 && !table->isAtRest(); ++i) {
            step();
        }
        ASSERT_TRUE(table->isAtRest());
        engine::Label* time = table->getTimeLabel();
        engine::Label* moves = table->getMoveLabel();
        int wakes = 0;
        for (int frame = 0; frame < 240;) {
            const unsigned quiet = director().getQuietFrames(kFrame, 600);
            const std::string shownTime = time->getString();
            const std::string shownMoves = moves->getString();
            const unsigned run = std::min<unsigned>(quiet, 240 - frame);
            step(static_cast<int>(run));
            frame += static_cast<int>(run);
            ASSERT_EQ(time->getString(), shownTime) << "slept through a change, frame " << frame;
            ASSERT_EQ(moves->getString(), shownMoves);
            if (frame < 240) {
                step();
                ++frame;
                ++wakes;
            }
        }
        EXPECT_LE(wakes, c.maxWakes);
        EXPECT_EQ(time->isVisible(), c.showtime);
        // 4 s passed all the same.
        EXPECT_GE(table->getPlayTime(), 4.0f);
    }
}

TEST_F(GameSceneTest, HiddenTimeKeepsRunning) {
    SettingsKeys::write(SettingsKeys::showtime, false);
    startScene();
    stepFor(1);
    EXPECT_FALSE(table->getTimeLabel()->isVisible());
    EXPECT_TRUE(table->getMoveLabel()->isVisible());
    EXPECT_NEAR(table->getPlayTime(), 1.0f, 0.11);
}

TEST_F(GameSceneTest, ChildrenCarryTheirTagsAndDepths) {
    engine::Node* background = table->getChildByTag(GameScene::kBackgroundTag);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getLocalZOrder(), GameScene::kBackgroundZ);
    EXPECT_EQ(countTagged(GameScene::kPileFrameTag), 11);
    ASSERT_NE(table->getChildByTag(GameScene::kStockTapAreaTag), nullptr);
    EXPECT_EQ(table->getChildByTag(GameScene::kStockTapAreaTag)->getOpacity(), 14);
    ASSERT_NE(table->getChildByName("circle"), nullptr);
    EXPECT_EQ(table->getChildByName("circle")->getLocalZOrder(), GameScene::kPileFrameZ);
    engine::Node* shadow = table->getChildByName("shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getLocalZOrder(), GameScene::kShadowZ);
    EXPECT_NEAR(shadow->getPositionX(), kWidth * 0.505f, 1e-3);
    EXPECT_EQ(table->getTimeLabel()->getLocalZOrder(), GameScene::kHudZ);
    EXPECT_EQ(table->getChildByTag(GameScene::kDeckButtonTag), nullptr); // off by default

    // Every card of the deal rests at depth 4, tagged 13, and casts a shadow.
    const auto* shadowLayer = static_cast<ShadowRenderTexture*>(shadow);
    for (const auto& c : table->getDeck()) {
        EXPECT_EQ(c->getLocalZOrder(), GameScene::kRestingCardZ);
        EXPECT_EQ(c->getTag(), GameScene::kCardTag);
        EXPECT_NE(std::find(shadowLayer->getNodes().begin(), shadowLayer->getNodes().end(), c),
                  shadowLayer->getNodes().end());
    }
}

TEST_F(GameSceneTest, SoundsArePreloadedAtCreation) {
    audio->clearCalls();
    startScene();
    std::vector<std::string> preloaded;
    for (const auto& call : audio->getCalls()) {
        if (call.name == "preload") {
            preloaded.push_back(call.file);
        }
    }
    std::vector<std::string> expected{"spo_ge_toranpu_hiku03.mp3"};
    expected.insert(expected.end(), GameScene::autoMoveSounds.begin(),
                    GameScene::autoMoveSounds.end());
    expected.push_back("spo_ge_toranpu_dasu03.mp3");
    expected.push_back("sei_ge_sui01.mp3");
    EXPECT_EQ(preloaded, expected);

    audio->clearCalls();
    stepFor(6);
    ASSERT_FALSE(audio->getCalls().empty());
    EXPECT_EQ(audio->getCalls().back().name, "preload");
    EXPECT_EQ(audio->getCalls().back().file, "decide18.mp3");
}

TEST_F(GameSceneTest, NewBackgroundFadesInOverTheOld) {
    const engine::RefPtr<engine::Node> old = table->getChildByTag(GameScene::kBackgroundTag);
    SettingsKeys::write(SettingsKeys::bgnum, 3);
    engine::Sprite* fresh = table->showBackground();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old.get());
    EXPECT_EQ(old->getTag(), 0);
    EXPECT_EQ(table->getChildByTag(GameScene::kBackgroundTag), fresh);
    EXPECT_EQ(fresh->getOpacity(), 0);
    EXPECT_EQ(old->getParent(), table);
    stepFor(0.4f);
    EXPECT_EQ(fresh->getOpacity(), 255);
    EXPECT_EQ(old->getParent(), nullptr); // the old picture is gone
    EXPECT_NEAR(fresh->getScale(), std::max(kWidth / 852, kHeight / 1136), 1e-6);
}

TEST_F(GameSceneTest, ScreenSizeChangeRebuildsAboveTheSafeArea) {
    view->setSafeAreaInsets(0, 50, 0, 0);
    const engine::Scene* before = director().getRunningScene();
    director().getEventDispatcher()->dispatchCustomEvent("AppMainBase::EVENT_SCREEN_SIZE_CHANGED");
    step();
    ASSERT_NE(director().getRunningScene(), before);
    GameScene* rebuilt = GameScene::running();
    ASSERT_NE(rebuilt, nullptr);
    // No banner: the band at the foot is the safe area's bottom inset.
    EXPECT_EQ(rebuilt->getMoveLabel()->getPositionY(), 50 + 112);
}

TEST_F(GameSceneTest, FindsItselfInTheScene) {
    EXPECT_EQ(GameScene::running(), table);
    EXPECT_EQ(GameScene::findIn(director().getRunningScene()), table);
    EXPECT_EQ(GameScene::findIn(nullptr), nullptr);
    engine::Scene* bare = engine::Scene::create();
    bare->addChild(engine::Node::create());
    EXPECT_EQ(GameScene::findIn(bare), nullptr);
}

TEST_F(GameSceneTest, AtRestOnlyWhileNoCardOfAnyPileMovesTurnsOrWaits) {
    EXPECT_FALSE(table->isAtRest()) << "the deal is under way";
    for (int frame = 0; frame < 60 * 30 && !table->isAtRest(); ++frame) {
        step();
    }
    ASSERT_TRUE(table->isAtRest());

    // A pending action stands for a move or an automatic move that has not started yet.
    const auto pending = [](CardSprite* c) { c->runAction(engine::DelayTime::create(1)); };
    struct Case {
        const char* code;
        std::function<void(CardSprite*)> disturb;
        std::function<void(CardSprite*)> calm;
    };
    const Case cases[] = {
        {"c9", [](CardSprite* c) { c->setFliping(true); },
         [](CardSprite* c) { c->setFliping(false); }},
        {"h2", [](CardSprite* c) { c->setMoving(true); },
         [](CardSprite* c) { c->setMoving(false); }},
        {"d1", pending, [this](CardSprite*) { stepFor(1.1f); }},
        {"s5", pending, [this](CardSprite*) { stepFor(1.1f); }},
    };
    setTable("0: h13\n3: [c8] c9\nwaste: h2\nstock: [s5]\n10: d1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(table->isAtRest());
        c.disturb(card(c.code));
        EXPECT_FALSE(table->isAtRest());
        c.calm(card(c.code));
    }
    EXPECT_TRUE(table->isAtRest());
}

} // namespace
