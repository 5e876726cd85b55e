#include "game/CardSprite.h"

#include "TableFixture.h"
#include "engine/actions/MoveTo.h"
#include "engine/nodes/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/Lines.h"
#include "store/SettingsKeys.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Vec2;

constexpr const char* kFlipSound = "spo_ge_toranpu_hiku03.mp3";

struct PictureCase {
    Suit suit;
    int val;
    bool side;
    const char* picture;
};

class CardPictureTest : public ::testing::TestWithParam<PictureCase> {
protected:
    store_testing::ScratchStore scratch; // no "uranum" stored
};

TEST_P(CardPictureTest, NameFollowsValueSideAndSuit) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(CardSprite::getCardImageFileName(c.suit, c.val, c.side), c.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardPictureTest,
    ::testing::Values(
        PictureCase{Heart, 12, false, "h12.png"}, PictureCase{Spade, 1, false, "s1.png"},
        PictureCase{Diamond, 10, false, "d10.png"}, PictureCase{Club, 13, false, "c13.png"},
        PictureCase{Club, 7, true, "ura2.png"}, PictureCase{Heart, 0, true, "dummy.png"},
        PictureCase{Spade, 0, false, "dummy.png"}, PictureCase{Homecell, 0, false, "dummy.png"},
        PictureCase{Dummy, 5, false, "dummy.png"}, PictureCase{Homecell, 3, false, "homecell.png"},
        PictureCase{Homecell, 3, true, "ura2.png"},
        PictureCase{static_cast<Suit>(9), 3, false, "dummy.png"}),
    [](const testing::TestParamInfo<PictureCase>& info) {
        const PictureCase& c = info.param;
        return test_support::caseName(info.index, "suit" + std::to_string(c.suit) + " value" +
                                                      std::to_string(c.val) +
                                                      (c.side ? " back" : " face"));
    });

TEST(CardPictureBackTest, BackFollowsTheStoredChoice) {
    store_testing::ScratchStore scratch;
    SettingsKeys::write(SettingsKeys::uranum, 4);
    EXPECT_EQ(CardSprite::getCardImageFileName(Diamond, 3, true), "ura4.png");
}

// A card on a running scene, with callbacks that count.
class CardSpriteTest : public table_testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = engine::Scene::create();
        director().runWithScene(scene);
        step();
        card = CardSprite::createWith(Heart, 7, false);
        ASSERT_NE(card, nullptr);
        scene->addChild(card);
        card->setStartCallback([this](CardSprite*) { ++starts; });
        card->setEndCallback([this](CardSprite*) { ++ends; });
        takePlayedSounds();
    }

    bool shows(const std::string& frame) const {
        return card->getSpriteFrame() ==
               engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }

    engine::Scene* scene = nullptr; // retained by the director
    CardSprite* card = nullptr;     // retained by the scene
    int starts = 0;
    int ends = 0;
};

TEST_F(CardSpriteTest, CreatedCardShowsItsFaceAndRests) {
    EXPECT_EQ(card->getSuit(), Heart);
    EXPECT_EQ(card->getVal(), 7);
    EXPECT_FALSE(card->getSide());
    EXPECT_EQ(card->getLine(), 0);
    EXPECT_FALSE(card->getMoving());
    EXPECT_FALSE(card->getFliping());
    EXPECT_TRUE(shows("h7.png"));
    EXPECT_EQ(card->getContentSize(), engine::Size(200, 300));

    // The side is model only until the picture is asked for.
    card->setSide(true);
    EXPECT_TRUE(shows("h7.png"));
    card->changeImage();
    EXPECT_TRUE(shows("ura2.png"));
}

TEST_F(CardSpriteTest, EachStartTakesTheOldestRequestAndCutsOffTheRunningMove) {
    const Vec2 a(300, 0);
    const Vec2 b(0, 300);
    card->moveActionTo(a, 0.5f);
    card->moveActionTo(b, 0.3f);
    EXPECT_TRUE(card->getMoving());

    step(17); // 0.283 s
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(card->getPosition(), Vec2());
    step(); // 0.3 s
    EXPECT_EQ(starts, 1);
    step(2);
    EXPECT_GT(card->getPositionX(), 0); // towards A, the older request
    EXPECT_EQ(card->getPositionY(), 0);

    step(9); // 0.483 s
    EXPECT_EQ(starts, 1);
    step(); // 0.5 s: the second start cuts the move off and turns towards B
    EXPECT_EQ(starts, 2);
    const Vec2 turned = card->getPosition();
    step(3);
    EXPECT_GT(card->getPositionY(), turned.y);
    EXPECT_LT(card->getPositionX(), turned.x);

    stepFor(0.3f);
    EXPECT_EQ(card->getPosition(), b);
    EXPECT_FALSE(card->getMoving());
    EXPECT_EQ(ends, 1); // the move that was cut off never ended
    EXPECT_TRUE(card->getMoveTargets().empty());
}

TEST_F(CardSpriteTest, MoveWithoutDelayStartsAtOnceAndTakesItsDuration) {
    card->moveActionTo(Vec2(200, 0), 0);
    EXPECT_EQ(starts, 1);
    step(5);
    card->moveActionTo(Vec2(0, 200), 0);
    EXPECT_EQ(starts, 2);

    // 0.27 s at 1/60 s per frame: still under way after 16 frames, there on the 17th.
    step(16);
    EXPECT_TRUE(card->getMoving());
    EXPECT_EQ(ends, 0);
    step();
    EXPECT_FALSE(card->getMoving());
    EXPECT_EQ(card->getPosition(), Vec2(0, 200));
    EXPECT_EQ(ends, 1);
}

TEST_F(CardSpriteTest, StoppingARunningMoveEndsItWhereTheCardIs) {
    card->moveActionTo(Vec2(300, 0), 0);
    step(5);
    card->stopMoveActions();
    EXPECT_FALSE(card->getMoving());
    EXPECT_EQ(ends, 1);
    const Vec2 stopped = card->getPosition();
    EXPECT_GT(stopped.x, 0);
    stepFor(0.5f);
    EXPECT_EQ(card->getPosition(), stopped);
    EXPECT_EQ(ends, 1);
}

TEST_F(CardSpriteTest, StoppingADelayedStartClearsMovingWithoutCallbacks) {
    card->moveActionTo(Vec2(300, 0), 0.5f);
    step(5);
    card->stopMoveActions();
    // Left set, the flag would hold the win check (which waits for resting cards) forever.
    EXPECT_FALSE(card->getMoving());
    stepFor(1.0f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(card->getPosition(), Vec2());
    EXPECT_TRUE(card->getMoveTargets().empty());
}

TEST_F(CardSpriteTest, FlipToTheSideShownDoesNothing) {
    card->flipfaceup(0);
    stepFor(0.5f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(card->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(takePlayedSounds().empty());
    EXPECT_TRUE(shows("h7.png"));
}

TEST_F(CardSpriteTest, FlipTurnsThePictureHalfwayWithSoundAndHop) {
    card->setScale(0.5f);
    card->setPosition(100, 100);
    card->flipfacedown(0.2f);
    EXPECT_TRUE(card->getSide()); // the model at once
    step(11);
    EXPECT_FALSE(card->getFliping());
    step(); // 0.2 s
    EXPECT_TRUE(card->getFliping());

    step(3); // the card narrows and hops; the card narrows and hops
    EXPECT_TRUE(card->getFliping());
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(shows("h7.png"));
    EXPECT_LT(card->getScaleX(), 0.5f);
    EXPECT_GT(card->getScaleY(), 0.5f);
    EXPECT_GT(card->getPositionY(), 100);

    stepFor(0.1f); // past halfway
    EXPECT_TRUE(shows("ura2.png"));
    EXPECT_EQ(takePlayedSounds(), std::vector<std::string>{kFlipSound});

    stepFor(0.2f);
    EXPECT_FALSE(card->getFliping());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(card->getScaleX(), 0.5f);
    EXPECT_EQ(card->getScaleY(), 0.5f);
    EXPECT_EQ(card->getPosition(), Vec2(100, 100));
}

TEST_F(CardSpriteTest, MutedFlipIsSilentButOtherwiseTheSame) {
    CardSprite::setMute(true);
    card->flipfacedown(0);
    stepFor(0.25f);
    EXPECT_TRUE(shows("ura2.png"));
    EXPECT_FALSE(card->getFliping());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(takePlayedSounds().empty());
}

TEST_F(CardSpriteTest, MovingCardDoesNotHop) {
    card->moveActionTo(Vec2(0, -300), 0);
    card->flipfacedown(0);
    float highest = card->getPositionY();
    for (int i = 0; i < 20; ++i) {
        step();
        highest = std::max(highest, card->getPositionY());
    }
    EXPECT_EQ(highest, 0); // straight down, never up
    EXPECT_TRUE(shows("ura2.png"));
}

// The scene's re-spacing of a pile is a move of the card like any other: a card turning on the
// way does not hop off it, and a new move of the card takes over from it.
TEST_F(CardSpriteTest, RespacingCardTurnsWithoutAHopAndGivesWayToAMove) {
    card->setPosition(0, 0);
    engine::Action* respace = engine::MoveTo::create(0.27f, Vec2(0, -60));
    respace->setTag(CardSprite::kRespaceTag);
    card->runAction(respace);
    card->flipfacedown(0);
    float highest = card->getPositionY();
    for (int i = 0; i < 20; ++i) {
        step();
        highest = std::max(highest, card->getPositionY());
    }
    EXPECT_EQ(highest, 0);
    EXPECT_EQ(card->getPosition(), Vec2(0, -60));

    respace = engine::MoveTo::create(0.27f, Vec2(0, -200));
    respace->setTag(CardSprite::kRespaceTag);
    card->runAction(respace);
    step(3);
    card->moveActionTo(Vec2(300, 0), 0);
    EXPECT_EQ(card->getActionByTag(CardSprite::kRespaceTag), nullptr);
    stepFor(0.3f);
    EXPECT_EQ(card->getPosition(), Vec2(300, 0));
}

TEST_F(CardSpriteTest, SecondFlipDuringAFlipOnlySwapsThePicture) {
    card->flipfacedown(0);
    stepFor(0.13f); // past the first flip's halfway
    ASSERT_TRUE(card->getFliping());
    ASSERT_TRUE(shows("ura2.png"));

    card->flipfaceup(0.03f);
    step();
    EXPECT_TRUE(shows("ura2.png")); // its delay has not elapsed
    stepFor(0.04f);
    EXPECT_TRUE(card->getFliping()); // the first animation still runs...
    EXPECT_TRUE(shows("h7.png"));    // ...and the picture already matches the side

    stepFor(0.2f);
    EXPECT_FALSE(card->getFliping());
    EXPECT_TRUE(shows("h7.png"));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(takePlayedSounds().size(), 1u);
    EXPECT_EQ(card->getScaleX(), 1.0f);
}

TEST_F(CardSpriteTest, HistoryAnswersOnlyForTheNewestMove) {
    EXPECT_EQ(card->checkLastHistory(0), -1);
    card->deleteLastHistroy(); // empty: nothing
    card->pushHistory(5, 2);
    card->pushHistory(3, kOpenedLine);
    EXPECT_EQ(card->checkLastHistory(5), 2);
    EXPECT_EQ(card->checkLastHistory(3), -1);
    card->deleteHistroy(5);
    EXPECT_EQ(card->checkLastHistory(3), kOpenedLine);

    card->pushHistory(3, kTurnedUp); // replaces
    EXPECT_EQ(card->checkLastHistory(3), kTurnedUp);
    card->deleteHistroy(4); // absent: nothing
    card->deleteLastHistroy();
    EXPECT_TRUE(card->getHistory().empty());
}

TEST_F(CardSpriteTest, RecordListsHistoryInMoveOrder) {
    CardSprite* five = CardSprite::createWith(Club, 5, true);
    EXPECT_EQ(five->getJsonString(), R"({"suit":1,"val":5,"side":1})");

    // The record keeps the pile numbers as they are: the waste 8, a turn face up 14.
    card->pushHistory(7, kTurnedUp);
    card->pushHistory(2, kOpenedLine);
    EXPECT_EQ(card->getJsonString(),
              R"({"suit":2,"val":7,"side":0,"history":[{"k":2,"v":8},{"k":7,"v":14}]})");
}

} // namespace
