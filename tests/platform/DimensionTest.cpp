/*
 * Checks the conversions between native points, raw pixels and scene units, and the screen size
 * and safe area reported through them. The fixture sets a view size on the native side and a
 * density on the Java side, so the expected values follow from two ratios: 3 pixels to a point and
 * 1.5 pixels to a scene unit. Both settings outlive a single test, so they are made before each
 * one and undone after it.
 */
#include "platform/dimension.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/jni/JavaBridge.h"
#include "platform/DimensionUtil.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace dimension;
using Pair = std::pair<float, float>;

constexpr const char* kDisplay = "quillmoss/desktop/DesktopDisplay";

// A 1080 x 1920 pixel screen laid out for 720 x 1280 (scale 1.5 on both axes), density 3.
class DimensionTest : public testing::Test {
protected:
    void SetUp() override {
        engine::GLView* view = engine::GLView::create("dimension");
        view->setFrameSize(1080, 1920);
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        // The insets are given in raw pixels, not scene units; the safe area test expects them
        // divided by 1.5.
        view->setSafeAreaInsets(90, 30, 0, 0);
        engine::Director::getInstance()->setOpenGLView(view);
        engine::JavaBridge::callStatic(kDisplay, "setDensity", 3.0f);
    }
    void TearDown() override {
        // The density is held on the Java side, so it is put back by a call of its own.
        engine::JavaBridge::callStatic(kDisplay, "setDensity", 1.0f);
        test_support::EngineScope::reset();
    }
};

TEST_F(DimensionTest, TripsBetweenEveryPairOfSpaces) {
    // The rows come in inverse pairs. Points to scene needs both ratios: 100 points are 300
    // pixels, and 300 / 1.5 is 200 scene units. The trips only scale; y is not flipped.
    const struct {
        const char* name;
        std::function<Pair(float, float)> trip;
        Pair from;
        Pair to;
    } cases[] = {
        {"points to pixels", trip<NativePoint, NativeRawScreen>, {100, 40}, {300, 120}},
        {"pixels to points", trip<NativeRawScreen, NativePoint>, {300, 120}, {100, 40}},
        {"pixels to scene", trip<NativeRawScreen, ScenePoint>, {1080, 1920}, {720, 1280}},
        {"scene to pixels", trip<ScenePoint, NativeRawScreen>, {720, 1280}, {1080, 1920}},
        {"points to scene", trip<NativePoint, ScenePoint>, {100, 40}, {200, 80}},
        {"scene to points", trip<ScenePoint, NativePoint>, {200, 80}, {100, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pair result = c.trip(c.from.first, c.from.second);
        EXPECT_FLOAT_EQ(result.first, c.to.first);
        EXPECT_FLOAT_EQ(result.second, c.to.second);
    }
}

TEST_F(DimensionTest, ScreenSizeInEachSpaceAndTheViewsSafeArea) {
    EXPECT_FLOAT_EQ(DimensionUtil::getScaleFactor(), 3.0f);
    // One screen measured three ways: 1080 / 3 gives 360 points across and 1080 / 1.5 gives 720
    // scene units.
    const auto pixels = helper::getScreenSize<NativeRawScreen>();
    const auto points = helper::getScreenSize<NativePoint>();
    const auto scene = helper::getScreenSize<ScenePoint>();
    EXPECT_EQ(std::pair(pixels.width, pixels.height), std::pair(1080.0f, 1920.0f));
    EXPECT_EQ(std::pair(points.width, points.height), std::pair(360.0f, 640.0f));
    EXPECT_EQ(std::pair(scene.width, scene.height), std::pair(720.0f, 1280.0f));
    // 90 pixels off the top and 30 off the bottom are 60 and 20 scene units.
    EXPECT_EQ(DimensionUtil::getSafeAreaRect(), engine::Rect(0, 20, 720, 1200));
}

} // namespace
