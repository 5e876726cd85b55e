/*
 * Checks the app's Java side through the bridge: the version name, the calls to other games, and
 * the geometry reported for ad banners. Banner tests set a window size and density, change a
 * banner by its id, then compare its box, given as left, top, width and height. The display
 * settings and banners live in Java beyond a single test, so the fixture resets the display and
 * tests remove the banners they set up.
 */
#include "engine/jni/JavaBridge.h"
#include "platform/DeviceUtil.h"
#include "platform/MyGamesNativecall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::JavaBridge;

constexpr const char* kDisplay = "quillmoss/desktop/DesktopDisplay";
constexpr const char* kBanner = "quillmoss/firebase/admob/FirebaseAdMobBannerAdHelper";

using Box = std::vector<float>;
// A banner that does not show: a band of height 0 on the bottom edge of the 1080 x 1920 window.
const Box kNoBox = {0, 1920, 1080, 0};

TEST(JavaSideTest, VersionNameIsTheProjectVersion) {
    EXPECT_EQ(DeviceUtil::getShortVersionString(), KLONDIKE_VERSION);
}

TEST(JavaSideTest, OtherGamesCallsReachJavaUnderTheirOwnNames) {
    const struct {
        void (*call)();
        const char* name;
    } cases[] = {
        {&MyGamesNativecall::accessSolitaire, "accessSolitaire"},
        {&MyGamesNativecall::accessSpider, "accessSpider"},
        {&MyGamesNativecall::accessFreecell, "accessFreecell"},
        {&MyGamesNativecall::accessReviewPage, "accessReviewPage"},
    };
    // Java reports just the latest call, so each name is read back before the next call replaces
    // it.
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(JavaBridge::callStatic<std::string>("quillmoss/MyGamesNativecall", "getLastCall"),
                  c.name);
    }
}

// The banner helper answers from the window the desktop program reported.
class BannerHelperTest : public testing::Test {
protected:
    void SetUp() override {
        JavaBridge::callStatic(kDisplay, "setWindowSize", 1080, 1920);
        JavaBridge::callStatic(kDisplay, "setDensity", 3.0f);
        JavaBridge::callStatic(kDisplay, "setBannerEnabled", true);
    }
    // Restores the 720 x 1280 window at density 1, which the box {0, 1280, 720, 0} expected in
    // JavaBridgeTest depends on.
    void TearDown() override {
        JavaBridge::callStatic(kDisplay, "setWindowSize", 720, 1280);
        JavaBridge::callStatic(kDisplay, "setDensity", 1.0f);
        JavaBridge::callStatic(kDisplay, "setBannerEnabled", true);
    }

    static Box box(int id) { return JavaBridge::callStatic<Box>(kBanner, "getBoundingBox", id); }
};

TEST_F(BannerHelperTest, BannerIsABandAlongTheBottomWhileSetUpAndShown) {
    EXPECT_EQ(box(1), kNoBox) << "before setup";
    JavaBridge::callStatic(kBanner, "setup", 1, "unit-1", 0, 1);
    // The top edge is 1920 - 150 = 1770, so the band ends exactly at the window's bottom.
    const Box bottomBand = {0, 1920 - 150, 1080, 150}; // 50 points at 3 pixels per point
    EXPECT_EQ(box(1), bottomBand);

    JavaBridge::callStatic(kBanner, "setIsHidden", 1, true);
    EXPECT_EQ(box(1), kNoBox);
    // Showing the banner again needs no second setup: hiding keeps its place and size.
    JavaBridge::callStatic(kBanner, "setIsHidden", 1, false);
    EXPECT_EQ(box(1), bottomBand);

    JavaBridge::callStatic(kBanner, "remove", 1);
    EXPECT_EQ(box(1), kNoBox);
}

TEST_F(BannerHelperTest, EachBannerKeepsItsOwnState) {
    JavaBridge::callStatic(kBanner, "setup", 2, "unit-2", 0, 1);
    // Position 5 and size 6 differ from each other and from banner 2's values, so swapped
    // arguments or mixed-up banners would fail the checks below.
    JavaBridge::callStatic(kBanner, "setup", 3, "unit-3", 5, 6);
    // Loading just banner 3 and hiding just banner 2 shows that neither flag spreads to the other
    // banner.
    JavaBridge::callStatic(kBanner, "loadRequest", 3);
    JavaBridge::callStatic(kBanner, "setIsHidden", 2, true);

    EXPECT_EQ(JavaBridge::callStatic<std::string>(kBanner, "getAdUnitId", 3), "unit-3");
    EXPECT_EQ(JavaBridge::callStatic<int>(kBanner, "getPosition", 3), 5);
    EXPECT_EQ(JavaBridge::callStatic<int>(kBanner, "getSize", 3), 6);
    EXPECT_TRUE(JavaBridge::callStatic<bool>(kBanner, "isLoaded", 3));
    EXPECT_FALSE(JavaBridge::callStatic<bool>(kBanner, "isLoaded", 2));
    EXPECT_EQ(box(2), kNoBox);
    EXPECT_NE(box(3), kNoBox);

    JavaBridge::callStatic(kBanner, "remove", 2);
    JavaBridge::callStatic(kBanner, "remove", 3);
}

TEST_F(BannerHelperTest, NoBannerSettingAnswersAnEmptyBottomBandAndBadDisplayValuesAreIgnored) {
    JavaBridge::callStatic(kBanner, "setup", 4, "unit-4", 0, 1);
    JavaBridge::callStatic(kDisplay, "setBannerEnabled", false);
    // Banner 4 is set up and not hidden, so the empty band can come only from the disabled
    // setting.
    EXPECT_EQ(box(4), kNoBox);
    JavaBridge::callStatic(kDisplay, "setBannerEnabled", true);

    // A zero width rejects the whole pair: the height stays 1920 and does not become 500. Likewise
    // the density stays 3, so the band is still 50 * 3 = 150 high.
    JavaBridge::callStatic(kDisplay, "setWindowSize", 0, 500);
    JavaBridge::callStatic(kDisplay, "setDensity", -2.0f);
    EXPECT_EQ(box(4), (Box{0, 1920 - 150, 1080, 150}));
    JavaBridge::callStatic(kBanner, "remove", 4);
}

} // namespace
