#include "ads/AdManager.h"

#include "tests/ads/InterstitialFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ads_test;
using firebase::admob::InterstitialAd;
using firebase::testing::callCount;
using firebase::testing::liveInterstitials;

// With no banner object made, every question gets the no-ad answer, whatever was set up, and the
// table can always be laid out at once. (The banner's own side: AdManagerBannerTest.)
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

TEST(AdManagerTest, BeforeABannerTheBoxCallbackRunsAtOnceWithTheZeroRectangle) {
    AdManager* ads = AdManager::getInstance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(AdManager::getInstance(), ads);

    const BoxAnswer beforeBanner = askForTheBox(*ads);
    EXPECT_EQ(beforeBanner.calls, 1);
    EXPECT_EQ(beforeBanner.box, engine::Rect());
}

// The manager is one for the process: every test leaves its interstitial unready and no step of
// it pending, so the next test starts from an interstitial that any load replaces.
class AdManagerInterstitialTest : public ads_test::InterstitialFixture {
protected:
    void SetUp() override {
        completeStepsInline();
        ads->setupInterstitial(nullptr);
    }
    void TearDown() override {
        if (ads->showInterstitialIfReady()) {
            firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateHidden);
            frames();
        }
        ASSERT_FALSE(ads->isReadyInterstitial());
    }

    AdManager* ads = AdManager::getInstance();
};

TEST_F(AdManagerInterstitialTest, WithoutAUnitIdNothingLoadsOrShows) {
    ads->loadInterstitial();
    frames(2);
    EXPECT_EQ(callCount(Step::InterstitialInitialize), 0);
    EXPECT_FALSE(ads->isReadyInterstitial());
    EXPECT_FALSE(ads->showInterstitialIfReady());
    EXPECT_EQ(callCount(Step::Show), 0);
}

TEST_F(AdManagerInterstitialTest, AReadyInterstitialIsKeptUntilItIsShownOnce) {
    ads->setupInterstitial(kUnitId);
    EXPECT_EQ(callCount(Step::InterstitialInitialize), 0); // storing the id does nothing more
    ads->loadInterstitial();
    EXPECT_EQ(callCount(Step::InterstitialInitialize), 1);
    EXPECT_EQ(firebase::testing::lastAdUnitId(), kUnitId);
    EXPECT_FALSE(ads->isReadyInterstitial());
    frames(2);
    ASSERT_TRUE(ads->isReadyInterstitial());

    ads->loadInterstitial(); // the loaded ad stays
    frames(2);
    EXPECT_EQ(callCount(Step::InterstitialInitialize), 1);
    EXPECT_TRUE(ads->isReadyInterstitial());

    EXPECT_TRUE(ads->showInterstitialIfReady());
    EXPECT_EQ(callCount(Step::Show), 1);
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    EXPECT_FALSE(ads->isReadyInterstitial());
    EXPECT_FALSE(ads->showInterstitialIfReady());
    EXPECT_EQ(callCount(Step::Show), 1);
    firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateHidden);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());

    ads->loadInterstitial(); // a shown ad is replaced by a fresh one
    frames(2);
    EXPECT_EQ(callCount(Step::InterstitialInitialize), 2);
    EXPECT_EQ(liveInterstitials(), 1);
    EXPECT_TRUE(ads->isReadyInterstitial());
}

TEST_F(AdManagerInterstitialTest, ASecondLoadReplacesAnAdStillLoadingAndOnlyItBecomesReady) {
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    ads->setupInterstitial(kUnitId);
    ads->loadInterstitial();
    frames();
    ASSERT_EQ(firebase::testing::heldCount(Step::LoadAd), 1);
    ads->loadInterstitial();
    frames();
    ASSERT_EQ(firebase::testing::heldCount(Step::LoadAd), 2);
    EXPECT_EQ(liveInterstitials(), 2); // the first lives on for its pending load

    ASSERT_TRUE(releaseFromAnotherThread(Step::LoadAd)); // the first object's load
    frames();
    EXPECT_EQ(liveInterstitials(), 1);
    EXPECT_FALSE(ads->isReadyInterstitial());

    ASSERT_TRUE(releaseFromAnotherThread(Step::LoadAd));
    frames();
    EXPECT_TRUE(ads->isReadyInterstitial());
}

TEST_F(AdManagerInterstitialTest, AFailedLoadIsReplacedAtTheNextLoad) {
    firebase::testing::configure(Step::LoadAd,
                                 Plan::fail(firebase::admob::kAdMobErrorNoFill, Delivery::Inline));
    ads->setupInterstitial(kUnitId);
    ads->loadInterstitial();
    frames(2);
    EXPECT_FALSE(ads->isReadyInterstitial());
    EXPECT_FALSE(ads->showInterstitialIfReady());

    firebase::testing::configure(Step::LoadAd, Plan::succeed(Delivery::Inline));
    ads->loadInterstitial();
    frames(2);
    EXPECT_EQ(callCount(Step::InterstitialInitialize), 2);
    EXPECT_TRUE(ads->isReadyInterstitial());
}

} // namespace
