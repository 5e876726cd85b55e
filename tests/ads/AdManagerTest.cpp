#include "ads/AdManager.h"

#include <gtest/gtest.h>

namespace {

// With no banner object made, every question gets the no-ad answer, whatever was set up, and the
// table can always be laid out at once.
// How many times the callback ran before getBannerAdBoundingBox returned, and with what.
struct BoxAnswer {
    int calls = 0;
    engine::Rect box{1, 2, 3, 4};
};

BoxAnswer askForTheBox(const AdManager& ads) {
    BoxAnswer answer;
    ads.getBannerAdBoundingBox([&answer](const engine::Rect& rect) {
        ++answer.calls;
        answer.box = rect;
    });
    return answer;
}

TEST(AdManagerTest, WithoutABannerTheBoxCallbackRunsAtOnceWithTheZeroRectangle) {
    AdManager* ads = AdManager::getInstance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(AdManager::getInstance(), ads);

    const BoxAnswer beforeBanner = askForTheBox(*ads);
    EXPECT_EQ(beforeBanner.calls, 1);
    EXPECT_EQ(beforeBanner.box, engine::Rect());

    ads->showBannerAd("ca-app-pub-0000000000000000/0000000000"); // no banner can be made yet
    const BoxAnswer afterBanner = askForTheBox(*ads);
    EXPECT_EQ(afterBanner.calls, 1);
    EXPECT_EQ(afterBanner.box, engine::Rect());
}

TEST(AdManagerTest, WithoutAnInterstitialNothingIsReadyOrShown) {
    AdManager* ads = AdManager::getInstance();
    ads->loadInterstitial(); // no unit id stored: nothing to load
    EXPECT_FALSE(ads->isReadyInterstitial());
    EXPECT_FALSE(ads->showInterstitialIfReady());

    ads->setupInterstitial("ca-app-pub-0000000000000000/1111111111");
    ads->loadInterstitial();
    ads->loadInterstitial();
    EXPECT_FALSE(ads->isReadyInterstitial());
    EXPECT_FALSE(ads->showInterstitialIfReady());
}

} // namespace
