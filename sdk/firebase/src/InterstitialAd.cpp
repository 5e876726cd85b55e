// The interstitial: its steps, its presentation states and the desktop's view of them.
#include "Control.h"
#include "firebase/admob/interstitial_ad.h"
#include "firebase/desktop.h"

#include <algorithm>
#include <chrono>

namespace firebase::admob {

using namespace std::chrono_literals;
using testing::Step;

namespace detail {

namespace {

// runStep() applies the first three delays only outside test mode. The last one is the time until
// an ad hides itself, used when Show() was called outside test mode.
constexpr auto desktopInitializeDelay = 300ms;
constexpr auto desktopLoadDelay = 1000ms;
constexpr auto desktopShowDelay = 0ms;
constexpr auto desktopShowDuration = 3000ms;

} // namespace

// The core's mutex stays locked through the listener call and is recursive, so the listener may
// call back into the ad and hide() may call this while holding it. The lock order is core first,
// then control; code that holds the control mutex must not lock a core.
void reportState(const std::shared_ptr<InterstitialCore>& core,
                 InterstitialAd::PresentationState state) {
    std::lock_guard lock(core->mutex);
    if (core->ad == nullptr) {
        return;
    }
    // Set before the listener is called, so presentation_state() already gives the new state
    // inside it.
    core->state = state;
    {
        auto& c = firebase::detail::control();
        std::lock_guard controlLock(c.mutex);
        c.history.push_back(state);
    }
    if (core->listener != nullptr) {
        core->listener->OnPresentationStateChanged(core->ad, state);
    }
}

// Checking and reporting under one lock means a hide is reported once. If dismissAd() hides an ad
// after one second, the three-second timer later finds it hidden and does nothing.
void hide(const std::shared_ptr<InterstitialCore>& core) {
    std::lock_guard lock(core->mutex);
    if (core->state != InterstitialAd::kPresentationStateCoveringUI) {
        return;
    }
    reportState(core, InterstitialAd::kPresentationStateHidden);
}

} // namespace detail

InterstitialAd::InterstitialAd()
    : core(std::make_shared<detail::InterstitialCore>()) {
    core->ad = this;
    auto& c = firebase::detail::control();
    std::lock_guard lock(c.mutex);
    // The list holds weak pointers, so entries whose core has gone are cleared out here.
    std::erase_if(c.live, [](const auto& weak) { return weak.expired(); });
    c.live.push_back(core);
    ++c.liveCount;
}

InterstitialAd::~InterstitialAd() {
    {
        // Waits for a listener that is running on another thread.
        std::lock_guard lock(core->mutex);
        // Pending steps and timers may still share the core. With ad null they can finish without
        // reaching the destroyed object.
        core->ad = nullptr;
        core->listener = nullptr;
        // Set directly, so neither the listener nor the history hears of it, but the ad stops
        // counting as covering the screen.
        core->state = kPresentationStateHidden;
    }
    auto& c = firebase::detail::control();
    std::lock_guard lock(c.mutex);
    std::erase_if(c.live, [this](const auto& weak) {
        auto live = weak.lock();
        return !live || live == core;
    });
    --c.liveCount;
}

// Accepted once per ad. The flag is set when the call is made and stays set if the step fails, so
// a second call gets kAdMobErrorAlreadyInitialized even then. The parent and unit id are recorded
// for refused calls too.
Future<void> InterstitialAd::Initialize(AdParent parent, const char* ad_unit_id) {
    {
        auto& c = firebase::detail::control();
        std::lock_guard lock(c.mutex);
        c.adParent = parent;
        c.adUnitId = ad_unit_id != nullptr ? ad_unit_id : "";
    }
    // Called only to count the call; runStep() looks up the plan itself.
    firebase::detail::planFor(Step::InterstitialInitialize);
    {
        std::lock_guard lock(core->mutex);
        if (core->initializeCalled) {
            initializeResult = firebase::detail::completedFuture(kAdMobErrorAlreadyInitialized);
            return initializeResult;
        }
        core->initializeCalled = true;
    }
    auto state = firebase::detail::newFutureState();
    initializeResult = firebase::detail::FutureAccess::make(state);
    firebase::detail::runStep(Step::InterstitialInitialize, detail::desktopInitializeDelay,
                              [core = core, state](int error) {
                                  {
                                      // The flag is set before the future completes, so a
                                      // completion callback can call LoadAd() straight away.
                                      std::lock_guard lock(core->mutex);
                                      core->initialized = error == 0;
                                  }
                                  state->complete(error);
                              });
    return initializeResult;
}

// Needs a successfully completed Initialize() and no load under way; otherwise the future returned
// is already complete with the matching error.
Future<void> InterstitialAd::LoadAd(const AdRequest& request) {
    {
        auto& c = firebase::detail::control();
        std::lock_guard lock(c.mutex);
        c.adRequest = request;
    }
    firebase::detail::planFor(Step::LoadAd);
    {
        std::lock_guard lock(core->mutex);
        if (!core->initialized) {
            loadAdResult = firebase::detail::completedFuture(kAdMobErrorUninitialized);
            return loadAdResult;
        }
        if (core->loading) {
            loadAdResult = firebase::detail::completedFuture(kAdMobErrorLoadInProgress);
            return loadAdResult;
        }
        core->loading = true;
        // A new load withdraws the ad that was ready, so Show() is refused until this load
        // succeeds.
        core->loaded = false;
    }
    auto state = firebase::detail::newFutureState();
    loadAdResult = firebase::detail::FutureAccess::make(state);
    // The no-fill switch is read when the load completes, not when it is requested, so changing it
    // during the desktop's one-second delay still decides the outcome. A planned error keeps its
    // own code.
    firebase::detail::runStep(
        Step::LoadAd, detail::desktopLoadDelay, [core = core, state](int planned) {
            // No fill turns a success into AdMob's "no ad to show".
            const int error =
                planned == 0 && firebase::detail::control().noFill ? kAdMobErrorNoFill : planned;
            {
                std::lock_guard lock(core->mutex);
                // Both flags are settled before completion, so a callback can call Show() after a
                // success or LoadAd() again after a failure.
                core->loading = false;
                core->loaded = error == 0;
            }
            state->complete(error);
        });
    return loadAdResult;
}

// Needs a loaded ad and is accepted once per object. The shown flag is not cleared by hiding, by a
// failed step or by another load, so showing again takes a new InterstitialAd.
Future<void> InterstitialAd::Show() {
    firebase::detail::planFor(Step::Show);
    {
        std::lock_guard lock(core->mutex);
        if (!core->loaded || core->shown) {
            showResult = firebase::detail::completedFuture(kAdMobErrorInvalidRequest);
            return showResult;
        }
        core->shown = true;
    }
    // Fixed at the time of the call, so a later change of mode does not alter whether this ad
    // hides itself.
    bool autoHide = !firebase::detail::inTestMode();
    auto state = firebase::detail::newFutureState();
    showResult = firebase::detail::FutureAccess::make(state);
    firebase::detail::runStep(
        Step::Show, detail::desktopShowDelay, [core = core, state, autoHide](int error) {
            if (error == 0) {
                {
                    auto& c = firebase::detail::control();
                    std::lock_guard lock(c.mutex);
                    // The control lock must end before reportState(), which takes that mutex
                    // again.
                    c.lastShown = core;
                }
                // The covering state is reported before the future completes, so the listener
                // hears of the ad before the completion callback does.
                detail::reportState(core, kPresentationStateCoveringUI);
                if (autoHide) {
                    firebase::detail::postToWorker(detail::desktopShowDuration,
                                                   [core] { detail::hide(core); });
                }
            }
            state->complete(error);
        });
    return showResult;
}

// Reads the atomic without locking, so it does not wait for a listener running on another thread.
InterstitialAd::PresentationState InterstitialAd::presentation_state() const {
    return static_cast<PresentationState>(core->state.load());
}

// Waits for a listener call in progress on another thread. Once this returns there, the previous
// listener gets no further reports; null removes it.
void InterstitialAd::SetListener(Listener* listener) {
    std::lock_guard lock(core->mutex);
    core->listener = listener;
}

} // namespace firebase::admob

namespace firebase::desktop {

namespace {

// Gathers owning pointers under the control lock and reads only the atomic state. Callers can then
// lock each core after the control mutex is free, which keeps the lock order.
std::vector<std::shared_ptr<admob::detail::InterstitialCore>> coveringAds() {
    std::vector<std::shared_ptr<admob::detail::InterstitialCore>> covering;
    auto& c = detail::control();
    std::lock_guard lock(c.mutex);
    for (const auto& weak : c.live) {
        auto core = weak.lock();
        if (core && core->state == admob::InterstitialAd::kPresentationStateCoveringUI) {
            covering.push_back(std::move(core));
        }
    }
    return covering;
}

} // namespace

void setNoFill(bool noFill) {
    detail::control().noFill = noFill;
}

bool isAdCoveringScreen() {
    return !coveringAds().empty();
}

// With an inline plan for Show, the hidden state reaches the listener before this returns.
// Otherwise hiding is left to the worker, and isAdCoveringScreen() may still answer true just
// afterwards.
void dismissAd() {
    bool inlineHide = false;
    {
        auto& c = detail::control();
        std::lock_guard lock(c.mutex);
        const auto& plan = c.plans[static_cast<std::size_t>(testing::Step::Show)];
        inlineHide = c.testMode && plan && plan->delivery == testing::Delivery::Inline;
    }
    for (auto& core : coveringAds()) {
        if (inlineHide) {
            admob::detail::hide(core);
        } else {
            // The task's copy of the pointer keeps the core alive until it runs, and hide() checks
            // again whether the ad still covers the screen.
            detail::postToWorker(detail::Clock::duration::zero(),
                                 [core] { admob::detail::hide(core); });
        }
    }
}

} // namespace firebase::desktop
