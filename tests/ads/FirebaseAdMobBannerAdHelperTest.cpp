#include "ads/FirebaseAdMobBannerAdHelper.h"

#include "engine/jni/JavaBridge.h"
#include "tests/ads/BannerBoxWait.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using ads_test::BoxAnswers;
using ads_test::deliverBox;
using ads_test::MainThreadPosts;
using engine::JavaBridge;
using Helper = FirebaseAdMobBannerAdHelper;
using Position = FirebaseAdMobBannerAd::Position;
using Size = FirebaseAdMobBannerAd::Size;

// The scripted banner helper that stands in front of the desktop's on this program's class path.
constexpr const char* kScript = "quillmoss/firebase/admob/FirebaseAdMobBannerAdHelper";

std::string javaCalls() {
    return JavaBridge::callStatic<std::string>(kScript, "calls");
}

class FirebaseAdMobBannerAdHelperTest : public testing::Test {
protected:
    void SetUp() override {
        ads_test::useBannerTestScreen();
        JavaBridge::callStatic(kScript, "answerBox", 0.0f, 1770.0f, 1080.0f, 150.0f);
        JavaBridge::callStatic(kScript, "clearCalls");
    }

    // Asks for the box of banner `id` and waits until it has been delivered.
    static BoxAnswers boxOf(int id) {
        BoxAnswers answers;
        MainThreadPosts posts;
        Helper::getBoundingBox(id, answers.callback());
        EXPECT_EQ(answers.calls, 0) << "the box never comes before the call returns";
        deliverBox(posts, answers);
        EXPECT_EQ(answers.calls, 1);
        EXPECT_TRUE(answers.onMainThread);
        return answers;
    }

    test_support::EngineScope engineScope;
};

TEST_F(FirebaseAdMobBannerAdHelperTest, EveryCallReachesJavaOnceInPostingOrder) {
    Helper::setup(11, "unit-a", Position::Bottom, Size::FullWidth);
    Helper::loadRequest(11);
    Helper::setIsHidden(11, true);
    Helper::setIsHidden(11, false);
    Helper::setup(12, "unit-b", Position::Top, Size::Fixed);
    Helper::remove(11);
    EXPECT_EQ(boxOf(12).box, engine::Rect(0, 0, 720, 100));

    EXPECT_EQ(javaCalls(), "setup(11,unit-a,0,1) loadRequest(11) setIsHidden(11,true) "
                           "setIsHidden(11,false) setup(12,unit-b,1,0) remove(11) "
                           "getBoundingBox(12)");
}

TEST_F(FirebaseAdMobBannerAdHelperTest, AnEmptyCallbackPostsNothing) {
    Helper::getBoundingBox(5, {});
    boxOf(5);
    EXPECT_EQ(javaCalls(), "getBoundingBox(5)");
}

// The first scene waits for the box: an answer the conversion cannot read still gets one.
TEST_F(FirebaseAdMobBannerAdHelperTest, AnAnswerOfFewerThanFourValuesGivesTheZeroRectangle) {
    for (int values : {-1, 0, 1, 3}) {
        SCOPED_TRACE(values < 0 ? "no array" : std::to_string(values) + " values");
        JavaBridge::callStatic(kScript, "answerValues", values);
        test_support::LogCapture log;
        EXPECT_EQ(boxOf(6).box, engine::Rect());
        EXPECT_EQ(log.count("using the zero rectangle"), 1) << log.all();
    }
}

// Java's box: pixels from the top-left corner, y downward; the scene's: units from the
// bottom-left corner. The screen is 1080 x 1920 pixels at scale 1.5.
TEST_F(FirebaseAdMobBannerAdHelperTest, TheJavaBoxConvertsToSceneUnitsFromTheFoot) {
    const struct {
        const char* name;
        std::vector<float> pixels;
        engine::Rect scene;
    } cases[] = {
        {"a band at the foot", {0, 1770, 1080, 150}, {0, 0, 720, 100}},
        {"reaching below the screen", {0, 1800, 1080, 150}, {0, -20, 720, 100}},
        {"four zeros: the top-left corner", {0, 0, 0, 0}, {0, 1280, 0, 0}},
        {"an empty band on the bottom edge", {0, 1920, 1080, 0}, {0, 0, 720, 0}},
        {"an inset box", {150, 300, 300, 600}, {100, 680, 200, 400}},
        {"values past the fourth are ignored", {0, 1770, 1080, 150, 99}, {0, 0, 720, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Rect box = Helper::toSceneBox(c.pixels);
        EXPECT_FLOAT_EQ(box.origin.x, c.scene.origin.x);
        EXPECT_FLOAT_EQ(box.origin.y, c.scene.origin.y);
        EXPECT_FLOAT_EQ(box.size.width, c.scene.size.width);
        EXPECT_FLOAT_EQ(box.size.height, c.scene.size.height);
    }
    EXPECT_FLOAT_EQ(Helper::toSceneBox({0, 1770, 1080, 150}).getMaxY(), 100) << "its upper edge";
}

// What a host that steps frames as fast as it can waits for: once the wait is over, the box is
// already posted to the main thread, so it lands at the same frame in every run.
TEST_F(FirebaseAdMobBannerAdHelperTest, AWaitForBoxesEndsOnlyOnceTheBoxIsHandedOver) {
    EXPECT_TRUE(Helper::waitForBoxesOnTheWay(std::chrono::milliseconds(0))) << "none asked for";
    JavaBridge::callStatic(kScript, "holdNextBox");
    BoxAnswers answers;
    Helper::getBoundingBox(8, answers.callback());
    JavaBridge::callStatic(kScript, "awaitHeldBox");
    EXPECT_FALSE(Helper::waitForBoxesOnTheWay(std::chrono::milliseconds(0)));

    JavaBridge::callStatic(kScript, "releaseHeldBox");
    ASSERT_TRUE(Helper::waitForBoxesOnTheWay(std::chrono::seconds(30)));
    EXPECT_TRUE(engine::Director::getInstance()->getScheduler()->hasFunctionsFromOtherThreads());
    ads_test::frame(); // registers the delivery
    ads_test::frame(); // runs it
    EXPECT_EQ(answers.calls, 1);
}

// The program's exit path: the worker is inside a Java call when the queue is shut down.
TEST_F(FirebaseAdMobBannerAdHelperTest, ShutdownEndsAWorkerInsideAJavaCallAndDropsTheRest) {
    Helper::setup(7, "unit-7", Position::Bottom, Size::FullWidth);
    JavaBridge::callStatic(kScript, "holdNextBox");
    BoxAnswers answers;
    MainThreadPosts posts;
    Helper::getBoundingBox(7, answers.callback());
    JavaBridge::callStatic(kScript, "awaitHeldBox"); // the worker is inside Java now
    Helper::setIsHidden(7, true);                    // queued behind the held call

    // Lets the held call go once shutdown has begun, so that shutdown meets it running.
    std::thread releaser([] {
        while (!Helper::isShutDown()) {
            std::this_thread::yield();
        }
        JavaBridge::callStatic(kScript, "releaseHeldBox");
    });
    Helper::shutdown();
    const bool heldCallOver = JavaBridge::callStatic<bool>(kScript, "heldBoxReturned");
    const bool workerInVM = JavaBridge::callStatic<bool>(kScript, "isHeldThreadAttached");
    releaser.join();

    EXPECT_TRUE(heldCallOver) << "shutdown returned while the worker was still in Java";
    EXPECT_FALSE(workerInVM) << "the worker is still attached to the Java VM";
    EXPECT_EQ(javaCalls(), "setup(7,unit-7,0,1) getBoundingBox(7)") << "queued work was dropped";

    // Nothing is posted any more, and the box that was being fetched is not delivered.
    Helper::loadRequest(7);
    Helper::getBoundingBox(7, answers.callback());
    Helper::shutdown();
    for (int i = 0; i < 5; ++i) {
        ads_test::frame();
    }
    EXPECT_EQ(answers.calls, 0);
    EXPECT_EQ(javaCalls(), "setup(7,unit-7,0,1) getBoundingBox(7)");

    // A host that starts again in this process opens a new queue; the old box stays dropped.
    Helper::restart();
    EXPECT_FALSE(Helper::isShutDown());
    Helper::setup(9, "unit-9", Position::Bottom, Size::FullWidth);
    EXPECT_EQ(boxOf(9).box, engine::Rect(0, 0, 720, 100));
    EXPECT_EQ(answers.calls, 0);
    EXPECT_EQ(javaCalls(),
              "setup(7,unit-7,0,1) getBoundingBox(7) setup(9,unit-9,0,1) getBoundingBox(9)");
}

} // namespace
