#include "firebase/admob/interstitial_ad.h"
#include "firebase/desktop.h"
#include "firebase/testing.h"
#include "tests/sdk/FutureWait.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using firebase::admob::AdRequest;
using firebase::admob::InterstitialAd;
using firebase::testing::Delivery;
using firebase::testing::Plan;
using firebase::testing::Step;
using sdk_test::awaitCompletion;
using sdk_test::awaitCompletionOnWorker;
using sdk_test::StateRecorder;

constexpr const char* unitId = "ca-app-pub-0000000000000000/0000000000";

// The address of a static int serves as a handle that is not null and is the same at every call,
// so that lastAdParent can be compared with it. It points to no Java object and must not be used
// as one.
jobject fakeActivity() {
    static int activity = 0;
    return reinterpret_cast<jobject>(&activity);
}

class InterstitialAdTest : public ::testing::Test {
protected:
    // Initialises and loads the ad, failing the test if either step fails.
    void loadAd(InterstitialAd& ad) {
        // ASSERT returns from this helper only: after a failure the calling test is marked as
        // failed but still goes on with its next line.
        ASSERT_EQ(awaitCompletion(ad.Initialize(fakeActivity(), unitId)).error, 0);
        ASSERT_EQ(awaitCompletion(ad.LoadAd(AdRequest())).error, 0);
    }

    firebase::testing::Scope scope;
    // The tests keep their ads as locals, so each ad is gone before the recorder it was given as a
    // listener.
    StateRecorder recorder;
};

TEST_F(InterstitialAdTest, StepsCompleteOnTheStandInsThreadAndShowCoversUntilDismissed) {
    InterstitialAd ad;
    ad.SetListener(&recorder);
    // The thread is checked below, so the callback has to be registered before the step completes.
    // With the plain awaitCompletion a step already finished would call back on this thread.
    auto init = awaitCompletionOnWorker([&] { return ad.Initialize(fakeActivity(), unitId); });
    EXPECT_EQ(init.error, 0);
    EXPECT_NE(init.thread, std::this_thread::get_id());
    EXPECT_EQ(firebase::testing::lastAdUnitId(), unitId);
    EXPECT_EQ(firebase::testing::lastAdParent(), fakeActivity());

    AdRequest request;
    request.birthday_year = 1990;
    auto load = awaitCompletionOnWorker([&] { return ad.LoadAd(request); });
    EXPECT_EQ(load.error, 0);
    EXPECT_EQ(load.thread, init.thread);
    EXPECT_EQ(firebase::testing::lastAdRequest().birthday_year, 1990);
    EXPECT_FALSE(firebase::desktop::isAdCoveringScreen());

    auto show = awaitCompletionOnWorker([&] { return ad.Show(); });
    EXPECT_EQ(show.error, 0);
    // The ad covers the screen before its show completes, and stays until dismissed.
    ASSERT_EQ(recorder.seen(), std::vector{InterstitialAd::kPresentationStateCoveringUI});
    EXPECT_EQ(recorder.seenFrom().front(), &ad);
    EXPECT_EQ(recorder.seenOn().front(), show.thread);
    EXPECT_EQ(ad.presentation_state(), InterstitialAd::kPresentationStateCoveringUI);
    EXPECT_TRUE(firebase::desktop::isAdCoveringScreen());

    firebase::desktop::dismissAd();
    // The second state may arrive on another thread after dismissAd has returned, so the recorder
    // is waited for before its last entry is read.
    recorder.waitForCount(2);
    EXPECT_EQ(recorder.seen().back(), InterstitialAd::kPresentationStateHidden);
    EXPECT_FALSE(firebase::desktop::isAdCoveringScreen());
    EXPECT_EQ(firebase::testing::presentationHistory(), recorder.seen());
}

TEST_F(InterstitialAdTest, AFailedStepAnswersItsErrorAndBarsTheNextStep) {
    struct Case {
        Step failing;
        int laterError; // what the step after the failed one answers
    };
    // Each case fails one step with no-fill and says what the following step then answers. With
    // Initialize failing, the load answers uninitialized and both shows answer invalid request,
    // since nothing was ever loaded.
    for (Case c : {Case{Step::InterstitialInitialize, firebase::admob::kAdMobErrorUninitialized},
                   Case{Step::LoadAd, firebase::admob::kAdMobErrorInvalidRequest},
                   Case{Step::Show, firebase::admob::kAdMobErrorInvalidRequest}}) {
        firebase::testing::Scope caseScope;
        firebase::testing::configure(c.failing, Plan::fail(firebase::admob::kAdMobErrorNoFill));
        SCOPED_TRACE(static_cast<int>(c.failing));
        InterstitialAd ad;
        ad.SetListener(&recorder);
        // All four calls are made whichever step fails; a refused call still completes its future,
        // so none of these waits hangs.
        int init = awaitCompletion(ad.Initialize(fakeActivity(), unitId)).error;
        int load = awaitCompletion(ad.LoadAd(AdRequest())).error;
        int show = awaitCompletion(ad.Show()).error;
        int shownAgain = awaitCompletion(ad.Show()).error;
        switch (c.failing) {
        case Step::InterstitialInitialize:
            EXPECT_EQ(init, firebase::admob::kAdMobErrorNoFill);
            EXPECT_EQ(load, c.laterError);
            EXPECT_EQ(show, firebase::admob::kAdMobErrorInvalidRequest);
            break;
        case Step::LoadAd:
            EXPECT_EQ(init, 0);
            EXPECT_EQ(load, firebase::admob::kAdMobErrorNoFill);
            EXPECT_EQ(show, c.laterError);
            break;
        default:
            EXPECT_EQ(init, 0);
            EXPECT_EQ(load, 0);
            EXPECT_EQ(show, firebase::admob::kAdMobErrorNoFill);
            // A show that failed cannot simply be tried again: the second one answers invalid
            // request, as if no ad were loaded.
            EXPECT_EQ(shownAgain, c.laterError);
            break;
        }
        EXPECT_EQ(shownAgain, firebase::admob::kAdMobErrorInvalidRequest);
        // The recorder is shared by the three cases and not emptied between them, so this covers
        // the cases before as well.
        EXPECT_TRUE(recorder.seen().empty()) << "a failed show covers nothing";
    }
}

TEST_F(InterstitialAdTest, RepeatedOrEarlyCallsAnswerAtOnceWithoutStartingAStep) {
    // Every load that really starts would now hang until released. The waits below on refused
    // loads return only because those calls are answered without becoming a held step.
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    InterstitialAd ad;
    EXPECT_EQ(awaitCompletion(ad.LoadAd(AdRequest())).error,
              firebase::admob::kAdMobErrorUninitialized);
    EXPECT_EQ(awaitCompletion(ad.Show()).error, firebase::admob::kAdMobErrorInvalidRequest);
    ASSERT_EQ(awaitCompletion(ad.Initialize(fakeActivity(), unitId)).error, 0);
    EXPECT_EQ(awaitCompletion(ad.Initialize(fakeActivity(), unitId)).error,
              firebase::admob::kAdMobErrorAlreadyInitialized);

    firebase::Future<void> pending = ad.LoadAd(AdRequest());
    EXPECT_EQ(pending.status(), firebase::kFutureStatusPending);
    EXPECT_EQ(awaitCompletion(ad.LoadAd(AdRequest())).error,
              firebase::admob::kAdMobErrorLoadInProgress);
    // One load is held though three were called: the early one before Initialize, the pending one,
    // and the one refused while it was in progress. The call count includes refused calls, the
    // held count does not.
    EXPECT_EQ(firebase::testing::heldCount(Step::LoadAd), 1);
    EXPECT_EQ(firebase::testing::callCount(Step::LoadAd), 3);
    // The release completes the future before it returns, so the status can be read on the next
    // line without waiting.
    ASSERT_TRUE(firebase::testing::release(Step::LoadAd));
    EXPECT_EQ(pending.status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(awaitCompletion(ad.Show()).error, 0);
}

TEST_F(InterstitialAdTest, HeldStepCompletesOnTheThreadThatReleasesIt) {
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    InterstitialAd ad;
    ASSERT_EQ(awaitCompletion(ad.Initialize(fakeActivity(), unitId)).error, 0);
    // The returned future is dropped on purpose; LoadAdLastResult hands out the same pending
    // result.
    ad.LoadAd(AdRequest());
    EXPECT_EQ(ad.LoadAdLastResult().status(), firebase::kFutureStatusPending);

    sdk_test::Completion seen;
    // Declared outside the block, so that the thread can still be asked for its id and joined
    // after the promise is gone.
    std::thread releaser;
    {
        std::promise<sdk_test::Completion> done;
        auto result = done.get_future();
        ad.LoadAdLastResult().OnCompletion(
            [](const firebase::Future<void>& f, void* user) {
                static_cast<std::promise<sdk_test::Completion>*>(user)->set_value(
                    {f.error(), std::this_thread::get_id()});
            },
            &done);
        releaser = std::thread(
            [] { firebase::testing::release(Step::LoadAd, firebase::admob::kAdMobErrorNoFill); });
        // Blocks until the callback has stored its value; the promise is a local of this block,
        // and the callback holds a bare pointer to it.
        seen = result.get();
    }
    // Read before the join, which would reset it to the empty id.
    std::thread::id releaserId = releaser.get_id();
    releaser.join();
    EXPECT_EQ(seen.thread, releaserId);
    EXPECT_EQ(seen.error, firebase::admob::kAdMobErrorNoFill);
    EXPECT_FALSE(firebase::testing::release(Step::LoadAd)) << "nothing is held any more";
}

TEST_F(InterstitialAdTest, InlineDeliveryCompletesBeforeTheCallReturns) {
    for (Step step : {Step::InterstitialInitialize, Step::LoadAd, Step::Show}) {
        firebase::testing::configure(step, Plan::succeed(Delivery::Inline));
    }
    InterstitialAd ad;
    ad.SetListener(&recorder);
    // The status is read straight from the returned future with no wait in between, which holds
    // only if the step finished inside the call.
    EXPECT_EQ(ad.Initialize(fakeActivity(), unitId).status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(ad.LoadAd(AdRequest()).status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(ad.Show().status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(ad.ShowLastResult().error(), 0);
    firebase::desktop::dismissAd(); // inline too: hidden before it returns
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(recorder.seen(), (std::vector{InterstitialAd::kPresentationStateCoveringUI,
                                            InterstitialAd::kPresentationStateHidden}));
    EXPECT_EQ(recorder.seenOn(),
              (std::vector{std::this_thread::get_id(), std::this_thread::get_id()}));
}

TEST_F(InterstitialAdTest, ReportedStatesReachTheListenerOfTheLastShownAd) {
    // No ad has been shown in this test yet, so there is nobody to report to and the answer is
    // false.
    EXPECT_FALSE(
        firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateCoveringUI));
    InterstitialAd ad;
    ad.SetListener(&recorder);
    loadAd(ad);
    ASSERT_EQ(awaitCompletion(ad.Show()).error, 0);
    // A cast value, reported between the two named states: the listener must get it as it is,
    // neither dropped nor mapped to a known state.
    auto other = static_cast<InterstitialAd::PresentationState>(7);
    EXPECT_TRUE(firebase::testing::reportPresentationState(other));
    EXPECT_TRUE(
        firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateHidden));
    EXPECT_EQ(recorder.seen(), (std::vector{InterstitialAd::kPresentationStateCoveringUI, other,
                                            InterstitialAd::kPresentationStateHidden}));
    ad.SetListener(nullptr);
    firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateCoveringUI);
    // Still the three states from before: covering from the show itself, then the two reported
    // ones.
    EXPECT_EQ(recorder.seen().size(), 3u) << "a cleared listener hears nothing";
}

TEST_F(InterstitialAdTest, DestroyingAnAdWithPendingStepsDetachesItButItsFuturesComplete) {
    firebase::testing::configure(Step::Show, Plan::hold());
    auto ad = std::make_unique<InterstitialAd>();
    auto second = std::make_unique<InterstitialAd>();
    EXPECT_EQ(firebase::testing::liveInterstitials(), 2);
    ad->SetListener(&recorder);
    loadAd(*ad);
    ad->Show();
    // A copy held outside the ad, so the result can still be waited for once the ad is destroyed.
    firebase::Future<void> show = ad->ShowLastResult();
    // Loads are held only from here on. Set any earlier, this would leave loadAd above waiting for
    // a load that nobody releases.
    firebase::testing::configure(Step::LoadAd, Plan::hold());
    ASSERT_EQ(awaitCompletion(second->Initialize(fakeActivity(), unitId)).error, 0);
    firebase::Future<void> load = second->LoadAd(AdRequest());

    ad.reset();
    second.reset();
    EXPECT_EQ(firebase::testing::liveInterstitials(), 0);

    // The releases run on another thread while this one registers its callbacks. Either may come
    // first, since registering on a completed future calls back at once.
    std::thread releaser([] {
        firebase::testing::release(Step::Show);
        firebase::testing::release(Step::LoadAd);
    });
    EXPECT_EQ(awaitCompletion(show).error, 0);
    EXPECT_EQ(awaitCompletion(load).error, 0);
    releaser.join();
    EXPECT_TRUE(recorder.seen().empty()) << "a destroyed ad's listener is never called";
    EXPECT_FALSE(firebase::desktop::isAdCoveringScreen());
    EXPECT_FALSE(
        firebase::testing::reportPresentationState(InterstitialAd::kPresentationStateHidden));
}

// Without a configured seam the ad behaves as on the desktop: it loads after a delay, covers
// the screen when shown and hides by itself three seconds later.
TEST(InterstitialAdDesktopTest, ShownAdHidesByItself) {
    // No fixture scope stands around this test, so whatever plans were set before are cleared by
    // hand.
    firebase::testing::reset();
    StateRecorder recorder;
    // Declared after the recorder, so the ad is destroyed first and its listener pointer stays
    // valid throughout.
    InterstitialAd ad;
    ad.SetListener(&recorder);
    auto init = awaitCompletion(ad.Initialize(fakeActivity(), unitId));
    EXPECT_EQ(init.error, 0);
    EXPECT_NE(init.thread, std::this_thread::get_id());
    EXPECT_EQ(awaitCompletion(ad.LoadAd(AdRequest())).error, 0);
    EXPECT_EQ(awaitCompletion(ad.Show()).error, 0);
    EXPECT_TRUE(firebase::desktop::isAdCoveringScreen());
    // The second state is the ad hiding by itself; no dismissAd is called in this test.
    recorder.waitForCount(2);
    EXPECT_EQ(recorder.seen(), (std::vector{InterstitialAd::kPresentationStateCoveringUI,
                                            InterstitialAd::kPresentationStateHidden}));
    EXPECT_FALSE(firebase::desktop::isAdCoveringScreen());
}

// With no fill (klondike --no-ads) loads fail as AdMob's do when it has no ad, so nothing can be
// shown; a planned failure keeps its own error.
TEST_F(InterstitialAdTest, NoFillFailsEveryLoadAndLeavesNothingToShow) {
    firebase::desktop::setNoFill(true);
    struct Case {
        Plan load;
        int error;
    };
    // A load planned to succeed turns into no-fill, while one planned to fail with a network error
    // still answers the network error.
    for (Case c : {Case{Plan::succeed(), firebase::admob::kAdMobErrorNoFill},
                   Case{Plan::fail(firebase::admob::kAdMobErrorNetworkError),
                        firebase::admob::kAdMobErrorNetworkError}}) {
        firebase::testing::configure(Step::LoadAd, c.load);
        InterstitialAd ad;
        ASSERT_EQ(awaitCompletion(ad.Initialize(fakeActivity(), unitId)).error, 0);
        EXPECT_EQ(awaitCompletion(ad.LoadAd(AdRequest())).error, c.error);
        EXPECT_EQ(awaitCompletion(ad.Show()).error, firebase::admob::kAdMobErrorInvalidRequest);
    }
    // With fill back and a load planned to succeed, a new ad loads again, so the refusals above
    // came from the setting and left nothing behind.
    firebase::desktop::setNoFill(false);
    firebase::testing::configure(Step::LoadAd, Plan::succeed());
    InterstitialAd ad;
    loadAd(ad);
}

} // namespace
