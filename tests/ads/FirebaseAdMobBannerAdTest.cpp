#include "ads/FirebaseAdMobBannerAd.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/jni/JavaBridge.h"
#include "tests/ads/BannerBoxWait.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ads_test::BoxAnswers;
using ads_test::deliverBox;
using ads_test::MainThreadPosts;
using engine::JavaBridge;
using Position = FirebaseAdMobBannerAd::Position;
using Size = FirebaseAdMobBannerAd::Size;
// Kept past the end of a frame, which drains the autorelease pool.
using Banner = engine::RefPtr<FirebaseAdMobBannerAd>;

constexpr const char* kDisplay = "quillmoss/desktop/DesktopDisplay";
constexpr const char* kJavaBanner = "quillmoss/firebase/admob/FirebaseAdMobBannerAdHelper";

// The banner through the desktop's Java side, on a 1080 x 1920 window at 3 pixels a point: its
// band is 150 pixels high, 100 scene units.
class FirebaseAdMobBannerAdTest : public testing::Test {
protected:
    void SetUp() override {
        ads_test::useBannerTestScreen();
        JavaBridge::callStatic(kDisplay, "setWindowSize", 1080, 1920);
        JavaBridge::callStatic(kDisplay, "setDensity", 3.0f);
        JavaBridge::callStatic(kDisplay, "setBannerEnabled", true);
    }
    void TearDown() override {
        JavaBridge::callStatic(kDisplay, "setWindowSize", 720, 1280);
        JavaBridge::callStatic(kDisplay, "setDensity", 1.0f);
        JavaBridge::callStatic(kDisplay, "setBannerEnabled", true);
    }

    // The box of `banner` once it has come back; everything posted before it has reached Java.
    static BoxAnswers boxOf(const FirebaseAdMobBannerAd& banner) {
        BoxAnswers answers;
        MainThreadPosts posts;
        banner.getBoundingBox(answers.callback());
        EXPECT_EQ(answers.calls, 0) << "the box never comes before the call returns";
        deliverBox(posts, answers);
        EXPECT_EQ(answers.calls, 1);
        EXPECT_TRUE(answers.onMainThread);
        return answers;
    }

    static std::string javaUnitId(int id) {
        return JavaBridge::callStatic<std::string>(kJavaBanner, "getAdUnitId", id);
    }

    test_support::EngineScope engineScope;
};

// Ids come from a process-wide counter; every test runs in a process of its own.
TEST_F(FirebaseAdMobBannerAdTest, TwoBannersInARowGetIds1And2AndReachJavaInOrder) {
    const Banner first =
        FirebaseAdMobBannerAd::create("unit-first", Position::Bottom, Size::FullWidth);
    const Banner second = FirebaseAdMobBannerAd::create("unit-second", Position::Top, Size::Fixed);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getId(), 1);
    EXPECT_EQ(second->getId(), 2);
    first->loadRequest();
    // A second setup of the same id starts the banner afresh on the Java side: the later one
    // wins only because the calls arrive in posting order.
    first->init("unit-again", Position::Bottom, Size::FullWidth);
    boxOf(*second);

    EXPECT_EQ(javaUnitId(1), "unit-again");
    EXPECT_EQ(JavaBridge::callStatic<int>(kJavaBanner, "getPosition", 1), 0);
    EXPECT_EQ(JavaBridge::callStatic<int>(kJavaBanner, "getSize", 1), 1);
    EXPECT_FALSE(JavaBridge::callStatic<bool>(kJavaBanner, "isLoaded", 1))
        << "the load came before the second setup";
    EXPECT_EQ(javaUnitId(2), "unit-second");
    EXPECT_EQ(JavaBridge::callStatic<int>(kJavaBanner, "getPosition", 2), 1);
    EXPECT_EQ(JavaBridge::callStatic<int>(kJavaBanner, "getSize", 2), 0);
    EXPECT_EQ(first->getSize(), Size::FullWidth);
    EXPECT_EQ(second->getSize(), Size::Fixed);
}

TEST_F(FirebaseAdMobBannerAdTest, TheBoxOfAShownBannerIsItsBandAtTheFootInSceneUnits) {
    const Banner banner =
        FirebaseAdMobBannerAd::create("unit-shown", Position::Bottom, Size::FullWidth);
    banner->loadRequest();
    const engine::Rect box = boxOf(*banner).box;
    EXPECT_EQ(box, engine::Rect(0, 0, 720, 100));
    EXPECT_TRUE(JavaBridge::callStatic<bool>(kJavaBanner, "isLoaded", banner->getId()));
}

// Hidden, or no banners at all (--no-banner): the Java side answers a band of height 0 on the
// bottom edge, so the table keeps nothing free for it.
TEST_F(FirebaseAdMobBannerAdTest, ABannerThatDoesNotShowIsAnEmptyBandOnTheBottomEdge) {
    const Banner banner =
        FirebaseAdMobBannerAd::create("unit-quiet", Position::Bottom, Size::FullWidth);
    banner->setIsHidden(true);
    EXPECT_EQ(boxOf(*banner).box, engine::Rect(0, 0, 720, 0));

    banner->setIsHidden(false);
    JavaBridge::callStatic(kDisplay, "setBannerEnabled", false);
    EXPECT_EQ(boxOf(*banner).box, engine::Rect(0, 0, 720, 0));

    JavaBridge::callStatic(kDisplay, "setBannerEnabled", true);
    EXPECT_EQ(boxOf(*banner).box.getMaxY(), 100);
}

TEST_F(FirebaseAdMobBannerAdTest, ABannerLetGoIsRemovedFromTheJavaSide) {
    const Banner kept =
        FirebaseAdMobBannerAd::create("unit-kept", Position::Bottom, Size::FullWidth);
    const int goneId =
        FirebaseAdMobBannerAd::create("unit-gone", Position::Bottom, Size::FullWidth)->getId();
    engine::AutoreleasePool::getInstance().clear(); // the end of a frame: only `kept` stays
    boxOf(*kept);

    EXPECT_EQ(javaUnitId(goneId), "") << "removed";
    EXPECT_EQ(javaUnitId(kept->getId()), "unit-kept");
}

} // namespace
