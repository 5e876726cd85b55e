// The table's ad moments: the chance of a load when a table is made, the interstitial 17 s after
// a win, and the one shown when a new game replaces the table.
#include "TablePlay.h"
#include "ads/AdManager.h"
#include "firebase/testing.h"

#include <cstdlib>

namespace table_testing {
namespace {

using firebase::testing::callCount;
using firebase::testing::Delivery;
using firebase::testing::Plan;
using firebase::testing::Step;

constexpr const char* kUnitId = "ca-app-pub-0000000000000000/3333333333";

std::string run(const char* suit, int top) {
    std::string cards;
    for (int v = 1; v <= top; ++v) {
        cards += std::string(" ") + suit + std::to_string(v);
    }
    return cards;
}

// The manager is one for the process: each test starts and ends with no unit id and no ready
// interstitial. Every Firebase step completes inline, so its continuation runs at the next frame.
class TableAdsTest : public PlayFixture {
protected:
    void SetUp() override {
        for (Step step : {Step::InterstitialInitialize, Step::LoadAd, Step::Show}) {
            firebase::testing::configure(step, Plan::succeed(Delivery::Inline));
        }
        ads->setupInterstitial(nullptr);
        PlayFixture::SetUp();
    }
    void TearDown() override {
        if (ads->showInterstitialIfReady()) {
            firebase::testing::reportPresentationState(
                firebase::admob::InterstitialAd::kPresentationStateHidden);
        }
        ads->setupInterstitial(nullptr);
        PlayFixture::TearDown();
    }

    void loadAnInterstitial() {
        ads->setupInterstitial(kUnitId);
        ads->loadInterstitial();
        step(2);
        ASSERT_TRUE(ads->isReadyInterstitial());
    }

    // Puts the last card home by hand and steps until the win is recorded, the moment the
    // celebration starts.
    void winTheGame() {
        restartWith(false, false, false);
        settle();
        setTable("0: h13\n10:" + run("d", 13) + "\n11:" + run("c", 13) + "\n12:" + run("h", 12) +
                 "\n13:" + run("s", 13) + "\n");
        const int wins = SettingsKeys::read(SettingsKeys::wincount, false);
        tap(card("h13"));
        ASSERT_TRUE(table->isClear());
        for (int frame = 0; frame < 5 * 60; ++frame) {
            if (SettingsKeys::read(SettingsKeys::wincount, false) > wins) {
                return;
            }
            step();
        }
        FAIL() << "the win is never recorded";
    }

    firebase::testing::Scope firebaseScope;
    AdManager* ads = AdManager::getInstance();
};

// What a table's rand() draw for the ad will be after a fresh deal of this seed.
bool dealLoadsAnAd(unsigned seed) {
    std::srand(seed);
    for (int i = 0; i < 52; ++i) {
        std::rand();
    }
    const float r = static_cast<float>(std::rand()) * 0x1p-31f;
    return static_cast<double>(r) < 0.26;
}

TEST_F(TableAdsTest, ATableLoadsAnInterstitialElevenSecondsAfterItIsMadeWhenItsDrawSaysSo) {
    ads->setupInterstitial(kUnitId);
    std::optional<unsigned> withLoad, withoutLoad;
    for (unsigned seed = 1; seed < 200 && (!withLoad || !withoutLoad); ++seed) {
        (dealLoadsAnAd(seed) ? withLoad : withoutLoad) = seed;
    }
    ASSERT_TRUE(withLoad && withoutLoad);

    for (unsigned seed : {*withLoad, *withoutLoad}) {
        SCOPED_TRACE(seed);
        const int before = callCount(Step::InterstitialInitialize);
        GameScene::setDealSeed(seed);
        startScene(); // one frame
        stepFor(10.9f);
        EXPECT_EQ(callCount(Step::InterstitialInitialize), before);
        stepFor(0.2f);
        EXPECT_EQ(callCount(Step::InterstitialInitialize), before + (seed == *withLoad ? 1 : 0));
    }
}

TEST_F(TableAdsTest, AWinShowsTheInterstitialReadyAtTheWinSeventeenSecondsLater) {
    for (bool readyAtTheWin : {true, false}) {
        SCOPED_TRACE(readyAtTheWin);
        const int shown = callCount(Step::Show);
        if (readyAtTheWin) {
            loadAnInterstitial();
        }
        winTheGame();
        if (!readyAtTheWin) {
            loadAnInterstitial(); // ready, but too late for this win
        }
        stepFor(16.9f);
        EXPECT_EQ(callCount(Step::Show), shown);
        EXPECT_FALSE(director().isPaused());

        stepFor(0.2f);
        EXPECT_EQ(callCount(Step::Show), shown + (readyAtTheWin ? 1 : 0));
        EXPECT_EQ(director().isPaused(), readyAtTheWin);
        EXPECT_EQ(ads->isReadyInterstitial(), !readyAtTheWin);
        if (readyAtTheWin) {
            firebase::testing::reportPresentationState(
                firebase::admob::InterstitialAd::kPresentationStateHidden);
            EXPECT_FALSE(director().isPaused());
        } else {
            ads->showInterstitialIfReady();
            firebase::testing::reportPresentationState(
                firebase::admob::InterstitialAd::kPresentationStateHidden);
        }
    }
}

TEST_F(TableAdsTest, ANewGameShowsAReadyInterstitialAsTheTableIsReplaced) {
    table->startNewGame(); // nothing loaded: nothing shown
    step();
    EXPECT_EQ(callCount(Step::Show), 0);
    table = GameScene::findIn(director().getRunningScene());
    ASSERT_NE(table, nullptr);

    loadAnInterstitial();
    GameScene* old = table;
    old->startNewGame();
    EXPECT_EQ(callCount(Step::Show), 1);
    EXPECT_FALSE(ads->isReadyInterstitial());
    EXPECT_TRUE(director().isPaused());
    step(); // the new table takes over under the ad
    table = GameScene::findIn(director().getRunningScene());
    EXPECT_NE(table, old);
    firebase::testing::reportPresentationState(
        firebase::admob::InterstitialAd::kPresentationStateHidden);
    EXPECT_FALSE(director().isPaused());
}

} // namespace
} // namespace table_testing
