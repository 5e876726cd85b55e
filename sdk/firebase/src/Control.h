#pragma once

// What the test seam controls and records, and how a step is completed according to it.

#include "FutureState.h"
#include "Worker.h"
#include "firebase/admob/interstitial_ad.h"
#include "firebase/testing.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace firebase::admob::detail {

// The part of an interstitial that its pending steps and timers share. `ad` goes null when the
// ad is destroyed; the mutex is held while a listener runs, so destruction waits for it.
struct InterstitialCore {
    std::recursive_mutex mutex;
    InterstitialAd* ad = nullptr; // not owned; null once detached
    InterstitialAd::Listener* listener = nullptr;
    std::atomic<int> state{InterstitialAd::kPresentationStateHidden};
    bool initializeCalled = false;
    bool initialized = false;
    bool loading = false;
    bool loaded = false;
    bool shown = false;
};

// Reports a state to the ad's listener unless the ad is detached.
void reportState(const std::shared_ptr<InterstitialCore>& core,
                 InterstitialAd::PresentationState state);
// Hides a covering ad; does nothing otherwise.
void hide(const std::shared_ptr<InterstitialCore>& core);

} // namespace firebase::admob::detail

namespace firebase::detail {

using testing::Delivery;
using testing::Plan;
using testing::Step;

constexpr std::size_t stepCount = 5;

struct Control {
    std::mutex mutex;
    bool testMode = false;
    std::array<std::optional<Plan>, stepCount> plans;
    std::array<std::deque<std::function<void(int)>>, stepCount> held;
    std::array<int, stepCount> calls{};
    std::optional<std::string> adMobAppId;
    std::string adUnitId;
    jobject adParent = nullptr;
    admob::AdRequest adRequest;
    int analyticsInitializations = 0;
    bool collectionEnabled = true;
    Future<void> adMobInitializeResult;
    std::vector<admob::InterstitialAd::PresentationState> history;
    std::vector<std::weak_ptr<admob::detail::InterstitialCore>> live;
    std::weak_ptr<admob::detail::InterstitialCore> lastShown;
    std::atomic<int> liveCount{0};
    std::atomic<bool> noFill{false};
};

Control& control();

// Counts the call and answers its plan (test mode) or the desktop default (success).
Plan planFor(Step step);
// Completes a step by its plan: finish(error) runs on the worker (after desktopDelay when no
// test has configured the seam), on this thread now, or when a test releases it.
void runStep(Step step, Clock::duration desktopDelay, std::function<void(int)> finish);
bool inTestMode();

} // namespace firebase::detail
