#include "TablePlay.h"
#include "engine/events/Touch.h"
#include "ui/TableWindow.h"

namespace table_testing {
namespace {

class TouchTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // Automatic moves would blur what the touch itself did.
        restartWith(false, true, false);
        settle();
    }

    // The cards that cast the lifted shadow.
    std::size_t movingShadowNodes() const {
        for (engine::Node* child : table->getChildren()) {
            if (child->getLocalZOrder() == GameScene::kMovingShadowZ) {
                if (auto* layer = dynamic_cast<ShadowRenderTexture*>(child)) {
                    return layer->getNodes().size();
                }
            }
        }
        ADD_FAILURE() << "no moving shadow layer";
        return 0;
    }

    // The scene's begin handler's answer for a touch at `p` (scene point).
    bool claims(engine::Vec2 p) {
        engine::RefPtr<engine::Touch> touch(new engine::Touch());
        touch->release();
        touch->setTouchInfo(9, p, p);
        return table->onTouchBegan(touch, nullptr);
    }
};

TEST_F(TouchTest, TapSendsASingleCardHomeBeforeAnyTableauPile) {
    setTable("0: [c9] h2\n1: s3\n12: h1\n");
    tap(card("h2"));
    settle();
    EXPECT_EQ(tableText(), "0: c9\n1: s3\n12: h1 h2\n");
    EXPECT_EQ(table->getHistoryCount(), 1);
    // The turned card is recorded under the move's own number.
    EXPECT_EQ(card("h2")->checkLastHistory(0), 0);
    EXPECT_EQ(card("c9")->checkLastHistory(0), kTurnedUp);
}

TEST_F(TouchTest, TapOnTheSecondCardOfARunMovesTheRunToTheFirstTakingPile) {
    // Alone, h2 would go home.
    setTable("0: s13\n3: h2 c1\n4: c3\n5: s3\n12: h1\n");
    tap(card("h2"));
    settle();
    EXPECT_EQ(tableText(), "0: s13\n4: c3 h2 c1\n5: s3\n12: h1\n");
    EXPECT_EQ(table->getHistoryCount(), 1);
}

TEST_F(TouchTest, DropOnAPileThatTakesTheRunMovesIt) {
    setTable("0: [c5] h8 c7\n1: s9\n2: d9\n");
    drag(card("h8"), dropPointFor(1));
    settle();
    EXPECT_EQ(tableText(), "0: c5\n1: s9 h8 c7\n2: d9\n");
    EXPECT_EQ(table->getHistoryCount(), 1);
    EXPECT_EQ(card("c5")->checkLastHistory(0), kTurnedUp);
    for (const char* code : {"h8", "c7"}) {
        EXPECT_EQ(card(code)->getPosition(), table->getCardPos(card(code))) << code;
        EXPECT_EQ(card(code)->getLocalZOrder(), GameScene::kRestingCardZ) << code;
    }
}

// A quick drag is judged by where it ends, not by its time: this run would go to pile 1 if it
// were tapped, but dropped where no pile takes it, it goes back and nothing counts.
TEST_F(TouchTest, QuickDragAwayFromItsStartIsADropAndOnNoPileItGoesBack) {
    setTable("0: [c5] h8 c7\n1: s9\n");
    const Snapshot before = snapshot();
    const engine::Vec2 between = (dropPointFor(2) + dropPointFor(3)) * 0.5f;
    drag(card("h8"), between);
    settle();
    EXPECT_EQ(differences(before), "");
    EXPECT_EQ(table->getHistoryCount(), 0);
}

TEST_F(TouchTest, TouchesThatPickNothingUpAreNotClaimed) {
    setTable("0: [c5] [d7] h8\n1: d9 h6\n2: s13\n");
    struct Case {
        const char* what;
        engine::Vec2 at;
    };
    const engine::Vec2 faceDown = pointOn(card("c5"));
    const engine::Vec2 sameColour = pointOn(card("d9"));
    const engine::Vec2 empty(table->getLinePos(5).x, table->getLinePos(5).y - 300);
    for (const Case& c : {Case{"face-down card", faceDown},
                          Case{"covered by its colour", sameColour}, Case{"empty table", empty}}) {
        EXPECT_FALSE(claims(c.at)) << c.what;
        EXPECT_TRUE(table->getMovingCards().empty()) << c.what;
    }
    EXPECT_TRUE(claims(pointOn(card("h8"))));
    EXPECT_EQ(table->getMovingCards().size(), 1u);
}

TEST_F(TouchTest, StockTapWithStockAndWasteEmptyChangesNothing) {
    setTable("0: s13\n");
    takePlayedSounds();
    EXPECT_FALSE(claims(table->getChildByTag(GameScene::kStockTapAreaTag)->getPosition()));
    step(30);
    EXPECT_EQ(tableText(), "0: s13\n");
    EXPECT_EQ(table->getHistoryCount(), 0);
    EXPECT_TRUE(takePlayedSounds().empty());
}

TEST_F(TouchTest, TouchOutsideAnOpenPopupOnlyClosesIt) {
    setTable("0: s13\n");
    // Held here, so that it can be looked at after its fade-out removed it from the table.
    engine::RefPtr<TableWindow> popup(TableWindow::create(200, 200));
    ASSERT_NE(popup, nullptr);
    popup->setPosition(360, 400);
    table->addChild(popup.get(), GameScene::kPopupZ, GameScene::kPopupTag);

    EXPECT_FALSE(claims(engine::Vec2(360, 400)));
    EXPECT_EQ(popup->getTag(), GameScene::kPopupTag) << "a touch inside belongs to the popup";

    EXPECT_FALSE(claims(pointOn(card("s13"))));
    EXPECT_NE(popup->getTag(), GameScene::kPopupTag);
    EXPECT_TRUE(table->getMovingCards().empty());
    stepFor(0.3f);
    EXPECT_EQ(popup->getParent(), nullptr);
}

// The system takes the finger away mid-drag: the cards go back to their places and rest there,
// as after a drop on no pile.
TEST_F(TouchTest, CancelledDragPutsTheCardsBack) {
    setTable("0: [c5] h8 c7\n1: s9\n");
    const Snapshot before = snapshot();
    const engine::Vec2 start = pointOn(card("h8"));
    touchBegin(start);
    step();
    touchMove(start + engine::Vec2(150, -200));
    step();
    ASSERT_NE(card("h8")->getPosition(), before.places.at("h8"));
    float x = start.x + 150, y = kHeight - (start.y - 200);
    intptr_t id = 1;
    view->handleTouchesCancel(1, &id, &x, &y);
    settle();
    EXPECT_EQ(differences(before), "");
    EXPECT_EQ(table->getHistoryCount(), 0);
    for (const char* code : {"h8", "c7"}) {
        EXPECT_EQ(card(code)->getLocalZOrder(), GameScene::kRestingCardZ) << code;
    }
}

// A card still on its way (here to the waste) stops where it is and follows the finger.
TEST_F(TouchTest, CardPickedUpWhileTravellingFollowsTheFinger) {
    setTable("0: s13\nstock: [h5]\n");
    tapStock();
    // Most of the way to the waste, clear of the stock's tap area.
    step(12);
    CardSprite* h5 = card("h5");
    ASSERT_TRUE(h5->getMoving());
    const engine::Vec2 grabbed = h5->getPosition();
    touchBegin(grabbed);
    step();
    touchMove(grabbed + engine::Vec2(0, -300));
    step(30);
    EXPECT_EQ(h5->getPosition(), grabbed + engine::Vec2(0, -300));
    touchEnd(grabbed + engine::Vec2(0, -300));
    settle();
    EXPECT_EQ(h5->getPosition(), table->getCardPos(h5));
}

// The table is played with one finger. A second finger that lands on a card while the first
// carries cards is refused: it picks nothing up, and the first finger's cards still land and
// rest, whichever finger lifts first.
TEST_F(TouchTest, ASecondFingerNeitherTakesOverNorStrandsTheFirstFingersCards) {
    for (const bool secondLiftsFirst : {true, false}) {
        SCOPED_TRACE(secondLiftsFirst ? "second finger lifts first" : "first finger lifts first");
        setTable("0: [c5] h8\n1: s9\n2: d9\n");
        const int move = table->getHistoryCount();
        const engine::Vec2 start = pointOn(card("h8"));
        const engine::Vec2 end = start + (dropPointFor(1) - card("h8")->getPosition());
        const engine::Vec2 other = pointOn(card("d9"));
        touchBegin(start, 1);
        for (int i = 1; i <= 4; ++i) {
            step();
            touchMove(start + (end - start) * (static_cast<float>(i) / 4), 1);
        }
        touchBegin(other, 2);
        step();
        touchMove(other + engine::Vec2(0, -150), 2);
        step();
        EXPECT_EQ(card("d9")->getPosition(), table->getCardPos(card("d9")));
        EXPECT_FALSE(card("d9")->getMoving());
        if (secondLiftsFirst) {
            touchEnd(other + engine::Vec2(0, -150), 2);
            step();
            touchEnd(end, 1);
        } else {
            touchEnd(end, 1);
            step();
            touchEnd(other + engine::Vec2(0, -150), 2);
        }
        settle();
        EXPECT_EQ(tableText(), "0: c5\n1: s9 h8\n2: d9\n");
        EXPECT_EQ(table->getHistoryCount(), move + 1);
        for (const char* code : {"h8", "d9"}) {
            EXPECT_EQ(card(code)->getPosition(), table->getCardPos(card(code))) << code;
            EXPECT_EQ(card(code)->getLocalZOrder(), GameScene::kRestingCardZ) << code;
        }
        EXPECT_EQ(movingShadowNodes(), 0u);

        // With both fingers up the table takes a finger again.
        tap(card("h8"));
        EXPECT_EQ(table->getMovingCards().size(), 1u);
        settle();
    }
}

// A card picked up while its pile is being re-spaced follows the finger: the re-spacing is
// cancelled with the card's other moves.
TEST_F(TouchTest, CardPickedUpDuringARespacingFollowsTheFinger) {
    // Twelve face-up cards fill pile 0 just beyond its room and press it together; once d2 has
    // left, the pile spreads out again.
    startScene(230);
    setTable("0: s13 h12 c11 d10 s9 h8 c7 d6 s5 h4 c3 d2\n1: s3\n");
    const float pressed = card("c3")->getPositionY();
    drag(card("d2"), dropPointFor(1));
    step();
    CardSprite* three = card("c3");
    ASSERT_NE(three->getActionByTag(CardSprite::kRespaceTag), nullptr) << "the pile re-spaces";
    const engine::Vec2 grabbed = three->getPosition();
    touchBegin(grabbed);
    ASSERT_EQ(table->getMovingCards().size(), 1u);
    ASSERT_EQ(table->getMovingCards().front().get(), three);
    for (int i = 1; i <= 10; ++i) {
        step();
        touchMove(grabbed + engine::Vec2(10.0f * static_cast<float>(i), 0));
    }
    step(20);
    EXPECT_NEAR(three->getPositionX() - grabbed.x, 100, 1e-3);
    EXPECT_NEAR(three->getPositionY(), grabbed.y, 1e-3);
    touchEnd(grabbed + engine::Vec2(100, 0));
    settle();
    EXPECT_EQ(three->getPosition(), table->getCardPos(three));
    EXPECT_LT(three->getPositionY(), pressed) << "the pile spread out";
}

TEST_F(TouchTest, EveryTouchOnACardBringsThePlayTimeTotalUpToDate) {
    setTable("0: [c5] h8\n1: s9\n");
    stepFor(2.0f);
    tap(card("h8"));
    EXPECT_FLOAT_EQ(SettingsKeys::read(SettingsKeys::alltime), table->getPlayTime());
    stepFor(1.5f);
    tap(card("s9"));
    // Only the time since the last touch is added.
    EXPECT_FLOAT_EQ(SettingsKeys::read(SettingsKeys::alltime), table->getPlayTime());
    EXPECT_GT(table->getPlayTime(), 3.0f);
}

} // namespace
} // namespace table_testing
