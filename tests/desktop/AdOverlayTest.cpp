/*
 * Drives the overlay that covers the running scene while a full-screen ad is up, using faked ad
 * calls and a scene that counts its touches. Showing an ad and calling AdOverlay::update() are
 * separate steps: the tests call update() by hand, and its result tells whether the overlay was
 * added or removed. The overlay is a child of one scene, so a replaced scene needs another
 * update() before it is covered.
 */
#include "desktop/AdOverlay.h"

#include "ads/FirebaseAdMobInterstitialAd.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "firebase/desktop.h"
#include "firebase/testing.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

namespace {

using firebase::testing::Delivery;
using firebase::testing::Plan;
using firebase::testing::Step;

// A scene whose own layer counts the touches it hears, as the table would take them.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (Step step : {Step::InterstitialInitialize, Step::LoadAd, Step::Show}) {
            firebase::testing::configure(step, Plan::succeed(Delivery::Inline));
        }
        // Frame and design size are equal, so a click's pixels are scene units with y counted from
        // the top: (100, 200) lies at scene y 1080.
        view = engine::GLView::create("test");
        view->setFrameSize(720, 1280);
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        runTable();
    }

    engine::Scene* runTable() {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* table = engine::Layer::create();
        scene->addChild(table);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++tableTouches;
            return true;
        };
        // The listener is bound to the layer, so each replacement scene needs one of its own; all
        // of them add to the same tableTouches.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, table);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // The scene switch needs a frame to take effect; callers use getRunningScene() right after
        // this.
        director->mainLoop(1.0f / 60);
        return scene;
    }

    // Down and up at one point with no frame between; the table counts only the down, so a click
    // adds one.
    void click(float x, float y) {
        intptr_t id = 1;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }

    static engine::Node* overlayOn(engine::Scene* scene) {
        return scene->getChildByName(desktop::AdOverlay::kNodeName);
    }

    // The engine goes before the stand-in leaves test mode.
    firebase::testing::Scope firebaseScope;
    test_support::EngineScope engineScope;
    // Fetched once engineScope, declared above, has been built; members are initialised in order
    // of declaration.
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = nullptr; // retained by the director
    int tableTouches = 0;
};

TEST_F(AdOverlayTest, ACoveringAdGetsTheLayerWhichTakesTheClicksAndClosesIt) {
    EXPECT_FALSE(desktop::AdOverlay::update());
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad =
        FirebaseAdMobInterstitialAd::create("ca-app-pub-0000000000000000/0000000000");
    // The ad is not ready straight after create(), even with inline plans, so frames run first.
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
    ASSERT_TRUE(ad->isReady());
    click(360, 640);
    EXPECT_EQ(tableTouches, 1);

    ad->show();
    ASSERT_TRUE(firebase::desktop::isAdCoveringScreen());
    EXPECT_TRUE(desktop::AdOverlay::update());
    EXPECT_FALSE(desktop::AdOverlay::update()); // already there
    engine::Node* overlay = overlayOn(director->getRunningScene());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), desktop::AdOverlay::kZOrder);
    EXPECT_EQ(overlay->getContentSize(), director->getVisibleSize());
    EXPECT_TRUE(director->isPaused());

    click(100, 200); // closes the ad, and the table hears nothing of it
    EXPECT_EQ(tableTouches, 1);
    EXPECT_FALSE(firebase::desktop::isAdCoveringScreen());
    // Closing the ad has already lifted the pause, before update() reports the overlay's removal.
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(desktop::AdOverlay::update());
    EXPECT_EQ(overlayOn(director->getRunningScene()), nullptr);
    click(360, 640);
    EXPECT_EQ(tableTouches, 2);
}

TEST_F(AdOverlayTest, ASceneThatReplacesTheTableUnderTheAdIsCoveredToo) {
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad =
        FirebaseAdMobInterstitialAd::create("ca-app-pub-0000000000000000/0000000000");
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
    ad->show();
    ASSERT_TRUE(desktop::AdOverlay::update());

    // The switch goes through although the ad is still covering the screen, and the old overlay
    // stays behind with the old scene.
    engine::Scene* next = runTable(); // a new game under the ad
    ASSERT_EQ(director->getRunningScene(), next);
    EXPECT_EQ(overlayOn(next), nullptr);
    EXPECT_TRUE(desktop::AdOverlay::update());
    EXPECT_NE(overlayOn(next), nullptr);
    firebase::desktop::dismissAd();
}

} // namespace
