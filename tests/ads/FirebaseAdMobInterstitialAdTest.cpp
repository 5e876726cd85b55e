#include "ads/FirebaseAdMobInterstitialAd.h"

#include "ads/FirebaseAdMobHelper.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/nodes/Scene.h"
#include "firebase/desktop.h"
#include "tests/ads/InterstitialFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ads_test;
using firebase::admob::InterstitialAd;
using firebase::testing::callCount;
using firebase::testing::liveInterstitials;

// Adds a leak check after each test and a shortcut to a loaded ad. Tests that need a step to wait
// or fail configure it themselves before calling create(), because creation starts initialisation
// at once.
class FirebaseAdMobInterstitialAdTest : public InterstitialFixture {
protected:
    // Nothing outlives a test: a step left pending would keep its object alive for good.
    void TearDown() override {
        // The engine has to go first: hand-overs still queued in the director hold references to
        // their ads, and dropping them is what lets the count below reach zero.
        engineScope.reset();
        EXPECT_EQ(liveInterstitials(), 0);
    }

    // A ready ad, made with every step completing inline.
    engine::RefPtr<FirebaseAdMobInterstitialAd> readyAd() {
        completeStepsInline();
        engine::RefPtr<FirebaseAdMobInterstitialAd> ad =
            FirebaseAdMobInterstitialAd::create(kUnitId);
        frames(2); // initialisation's continuation, then the load's
        // A non-fatal check, since ASSERT_TRUE cannot be used in a function that returns a value.
        // The null test comes first so that a failed creation is reported instead of dereferenced.
        EXPECT_TRUE(ad && ad->isReady());
        return ad;
    }
};

TEST_F(FirebaseAdMobInterstitialAdTest, CreationInitialisesThenLoadsWithTheEmptyRequest) {
    completeStepsInline();
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad = FirebaseAdMobInterstitialAd::create(kUnitId);
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->isInitialized());
    EXPECT_EQ(callCount(Step::InterstitialInitialize), 1);
    EXPECT_EQ(firebase::testing::lastAdUnitId(), kUnitId);
    EXPECT_EQ(firebase::testing::lastAdParent(), FirebaseAdMobHelper::getAdParent());
    EXPECT_EQ(callCount(Step::LoadAd), 0); // its completion waits for the main thread's frame

    // The first frame runs the initialisation's continuation, which starts the load. The load
    // completes inline, but its own continuation is queued for the following frame, so the ad is
    // not ready yet.
    frames();
    EXPECT_EQ(callCount(Step::LoadAd), 1);
    EXPECT_FALSE(ad->isReady());
    const firebase::admob::AdRequest request = firebase::testing::lastAdRequest();
    EXPECT_EQ(request.test_device_id_count, 0u);
    EXPECT_EQ(request.keyword_count, 0u);
    EXPECT_EQ(request.extras_count, 0u);
    EXPECT_EQ(request.birthday_day + request.birthday_month + request.birthday_year, 0);
    EXPECT_EQ(request.gender, firebase::admob::kGenderUnknown);
    EXPECT_EQ(request.tagged_for_child_directed_treatment,
              firebase::admob::kChildDirectedTreatmentStateUnknown);

    frames();
    EXPECT_TRUE(ad->isReady());
    // Every callback's reference has been handed back: ours is the only one left.
    EXPECT_EQ(ad->getReferenceCount(), 1u);
}

TEST_F(FirebaseAdMobInterstitialAdTest, PrepareWaitsForInitialisationAndStartsOneLoad) {
    firebase::testing::configure(Step::InterstitialInitialize, Plan::hold());
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad = FirebaseAdMobInterstitialAd::create(kUnitId);
    // This early call must neither start a load nor cause a second one later: after initialisation
    // is released the count is 1, not 2.
    ad->prepare(); // initialisation still pending
    frames();
    EXPECT_EQ(callCount(Step::LoadAd), 0);

    ASSERT_TRUE(releaseFromAnotherThread(Step::InterstitialInitialize));
    frames();
    EXPECT_EQ(callCount(Step::LoadAd), 1);
    ad->prepare(); // the load is pending
    ad->prepare();
    EXPECT_EQ(callCount(Step::LoadAd), 1);

    ASSERT_TRUE(releaseFromAnotherThread(Step::LoadAd));
    frames();
    EXPECT_TRUE(ad->isReady());
    ad->prepare(); // ready: nothing more to load
    EXPECT_EQ(callCount(Step::LoadAd), 1);
}

TEST_F(FirebaseAdMobInterstitialAdTest, CompletionsFromOtherThreadsChangeNothingBeforeTheFrame) {
    firebase::testing::configure(Step::InterstitialInitialize, Plan::hold());
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad = FirebaseAdMobInterstitialAd::create(kUnitId);

    ASSERT_TRUE(releaseFromAnotherThread(Step::InterstitialInitialize));
    // The releasing thread has already been joined, so this check does not race with it: the
    // completion has been delivered and is waiting for a frame.
    EXPECT_EQ(callCount(Step::LoadAd), 0);
    frames();
    EXPECT_EQ(callCount(Step::LoadAd), 1);

    ASSERT_TRUE(releaseFromAnotherThread(Step::LoadAd));
    EXPECT_FALSE(ad->isReady());
    frames();
    EXPECT_TRUE(ad->isReady());
}

TEST_F(FirebaseAdMobInterstitialAdTest, StepsOnTheStandInsOwnThreadReachTheMainThread) {
    // The stand-in's default: every step succeeds on its own thread. Each pause below returns
    // once the thread has finished what came before it.
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad;
    {
        // Creation happens inside the pause, so the initialisation it queues is finished only
        // after this block ends and create() has returned.
        firebase::testing::WorkerPause held;
        ad = FirebaseAdMobInterstitialAd::create(kUnitId);
    }
    { firebase::testing::WorkerPause drained; }
    // The pause above has waited for the initialisation to complete, so this frame is sure to find
    // its continuation and start the load. The next pause and frame do the same for the load.
    frames();
    ASSERT_EQ(callCount(Step::LoadAd), 1);
    { firebase::testing::WorkerPause drained; }
    frames();
    EXPECT_TRUE(ad->isReady());
}

TEST_F(FirebaseAdMobInterstitialAdTest, AReleasedObjectWindsDownWhenItsPendingLoadContinues) {
    completeStepsInline();
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad = FirebaseAdMobInterstitialAd::create(kUnitId);
    frames();
    ASSERT_EQ(firebase::testing::heldCount(Step::LoadAd), 1);

    ad.reset();
    frames(); // the autorelease pool is drained: only the pending callback holds the object
    EXPECT_EQ(liveInterstitials(), 1);

    ASSERT_TRUE(releaseFromAnotherThread(Step::LoadAd));
    // Completing the load on the other thread does not destroy the object. The callback's
    // reference passes to the queued continuation and is given up on the main thread, in the next
    // frame.
    EXPECT_EQ(liveInterstitials(), 1);
    frames();
    EXPECT_EQ(liveInterstitials(), 0);
}

TEST_F(FirebaseAdMobInterstitialAdTest, AHandOverDroppedWithTheDirectorReleasesItsReference) {
    firebase::testing::configure(Step::InterstitialInitialize, Plan::hold());
    // The result is discarded on purpose. Once the frame below drains the autorelease pool, the
    // pending initialisation holds the only reference.
    FirebaseAdMobInterstitialAd::create(kUnitId);
    frames();
    ASSERT_TRUE(releaseFromAnotherThread(Step::InterstitialInitialize));
    EXPECT_EQ(liveInterstitials(), 1);

    engineScope.reset(); // the continuation never runs
    EXPECT_EQ(liveInterstitials(), 0);
}

TEST_F(FirebaseAdMobInterstitialAdTest, FailedStepsEndQuietlyIdle) {
    struct Case {
        Step failing;
        bool initialized;
        int loads;
    };
    for (Case c : {Case{Step::InterstitialInitialize, false, 0}, Case{Step::LoadAd, true, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.failing));
        // Call counts start afresh for each case. The ad is declared after this scope, so it is
        // destroyed first, while the scope is still in force.
        firebase::testing::Scope scope;
        completeStepsInline();
        // Must follow completeStepsInline(), which sets a succeeding plan for all three steps and
        // would overwrite the failing one.
        firebase::testing::configure(
            c.failing, Plan::fail(firebase::admob::kAdMobErrorNoFill, Delivery::Inline));
        engine::RefPtr<FirebaseAdMobInterstitialAd> ad =
            FirebaseAdMobInterstitialAd::create(kUnitId);
        // One frame more than a successful load needs, so a retry after the failure would show up
        // in the load count.
        frames(3);
        EXPECT_EQ(ad->isInitialized(), c.initialized);
        EXPECT_FALSE(ad->isReady());
        EXPECT_EQ(callCount(Step::LoadAd), c.loads);
        EXPECT_EQ(ad->getReferenceCount(), 1u);
    }
}

TEST_F(FirebaseAdMobInterstitialAdTest, ShowOnAnAdThatIsNotReadyDoesNothing) {
    completeStepsInline();
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad = FirebaseAdMobInterstitialAd::create(kUnitId);
    ad->show(); // initialising
    frames();
    ad->show(); // loading
    EXPECT_EQ(callCount(Step::Show), 0);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    // Lets the held load finish so that its callback gives back its reference; otherwise the live
    // count in TearDown would not be zero.
    ASSERT_TRUE(releaseFromAnotherThread(Step::LoadAd));
    frames();
}

TEST_F(FirebaseAdMobInterstitialAdTest, AShownAdStaysUnreadyUnlessAutoloadStartsOver) {
    for (bool autoload : {false, true}) {
        SCOPED_TRACE(autoload);
        firebase::testing::Scope scope;
        engine::RefPtr<FirebaseAdMobInterstitialAd> ad = readyAd();
        ad->setEnableAutoloadNextAd(autoload);
        ad->show();
        EXPECT_FALSE(ad->isReady());
        ad->show(); // no longer ready: shown once
        EXPECT_EQ(callCount(Step::Show), 1);
        ASSERT_TRUE(
            firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateHidden));

        frames(3); // the show's continuation, then a new initialisation and load when autoload
        EXPECT_EQ(ad->isReady(), autoload);
        EXPECT_EQ(callCount(Step::InterstitialInitialize), autoload ? 2 : 1);
        // Autoload replaces the Firebase interstitial: two were initialised by now, but only one
        // is alive.
        EXPECT_EQ(liveInterstitials(), 1);
    }
}

TEST_F(FirebaseAdMobInterstitialAdTest, StartingOverDropsTheLoadedAdAndLoadsANewOne) {
    // The new Firebase interstitial holds no ad: the object is not ready until it has loaded.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*startOver)(FirebaseAdMobInterstitialAd&);
        const char* unitId;
    };
    const Case cases[] = {
        {"reInitialize", [](FirebaseAdMobInterstitialAd& ad) { ad.reInitialize(); }, kUnitId},
        {"init",
         [](FirebaseAdMobInterstitialAd& ad) {
             EXPECT_TRUE(ad.init("ca-app-pub-0000000000000000/2222222222"));
         },
         "ca-app-pub-0000000000000000/2222222222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firebase::testing::Scope scope;
        engine::RefPtr<FirebaseAdMobInterstitialAd> ad = readyAd();
        c.startOver(*ad);
        EXPECT_FALSE(ad->isReady());
        // Initialisation completes inline within the call, so the object is initialised again at
        // once, while readiness waits for the two frames below: one starts the second load, the
        // next takes its result.
        EXPECT_TRUE(ad->isInitialized());
        EXPECT_EQ(callCount(Step::InterstitialInitialize), 2);
        EXPECT_EQ(firebase::testing::lastAdUnitId(), c.unitId);
        EXPECT_EQ(liveInterstitials(), 1);
        frames(2);
        EXPECT_EQ(callCount(Step::LoadAd), 2);
        EXPECT_TRUE(ad->isReady());
    }
}

TEST_F(FirebaseAdMobInterstitialAdTest, TheDirectorIsPausedExactlyWhileTheAdCoversTheScreen) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    // A game timer: it must not run while the ad covers the table.
    int ticks = 0;
    scene->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad = readyAd();
    const int ticksBeforeShow = ticks;
    // Shows that the timer really runs during the two frames of readyAd(); without this, an
    // unchanged count during the pause would prove nothing.
    EXPECT_GT(ticksBeforeShow, 0);

    ad->show(); // reported covering on this thread, at once
    EXPECT_TRUE(firebase::desktop::isAdCoveringScreen());
    EXPECT_TRUE(director->isPaused());
    frames(3);
    EXPECT_EQ(ticks, ticksBeforeShow);

    // A state that is neither covering nor hidden changes nothing.
    std::thread([] {
        firebase::testing::reportPresentationState(
            static_cast<InterstitialAd::PresentationState>(2));
    }).join();
    frames();
    EXPECT_TRUE(director->isPaused());

    // Hidden, as Firebase reports it: from a thread of its own, acted on at the next frame.
    std::thread([] {
        firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateHidden);
    }).join();
    // The report has arrived, but the director stays paused until a frame acts on it.
    EXPECT_TRUE(director->isPaused());
    frames();
    EXPECT_FALSE(director->isPaused());
    // The frame before this one did the resuming; another gives the timer a whole frame with the
    // director running.
    frames();
    EXPECT_GT(ticks, ticksBeforeShow);
}

TEST_F(FirebaseAdMobInterstitialAdTest, AnAdDestroyedWhileItCoversTheScreenResumesTheGame) {
    engine::RefPtr<FirebaseAdMobInterstitialAd> ad = readyAd();
    ad->show();
    ASSERT_TRUE(engine::Director::getInstance()->isPaused());
    // No hidden state is ever reported here, so the resume has to come from the object's
    // destruction. The frames let the show's continuation run and drop its reference first.
    ad.reset();
    frames(2);
    EXPECT_EQ(liveInterstitials(), 0);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
}

} // namespace
