// The test seam's record, and the completion of steps by plan.
#include "Control.h"

namespace firebase::detail {

namespace {

// Steps index the per-step arrays by enumerator value, from AppCreate at 0 to Show at 4. A new
// step therefore needs a larger stepCount.
std::size_t indexOf(Step step) {
    return static_cast<std::size_t>(step);
}

} // namespace

Control& control() {
    static Control instance;
    return instance;
}

bool inTestMode() {
    Control& c = control();
    std::lock_guard lock(c.mutex);
    return c.testMode;
}

// Counting happens here and not in runStep(), so a caller that uses both must call this exactly
// once per issued step.
Plan planFor(Step step) {
    Control& c = control();
    std::lock_guard lock(c.mutex);
    ++c.calls[indexOf(step)];
    if (!c.testMode) {
        return Plan::succeed();
    }
    return c.plans[indexOf(step)].value_or(Plan::succeed());
}

// Chooses the route under the lock but calls finish after letting go of it. The finish of a shown
// ad takes the control mutex again through reportState(), so running it inside the lock would
// deadlock.
void runStep(Step step, Clock::duration desktopDelay, std::function<void(int)> finish) {
    Plan plan;
    bool desktop = false;
    {
        Control& c = control();
        std::lock_guard lock(c.mutex);
        desktop = !c.testMode;
        plan = desktop ? Plan::succeed() : c.plans[indexOf(step)].value_or(Plan::succeed());
        // The plan's own error plays no part for a held step; release() supplies the one that
        // counts.
        if (!desktop && plan.holdUntilReleased) {
            c.held[indexOf(step)].push_back(std::move(finish));
            return;
        }
    }
    if (desktop) {
        postToWorker(desktopDelay, [finish = std::move(finish)] { finish(0); });
    } else if (plan.delivery == Delivery::Inline) {
        finish(plan.error);
    } else {
        postToWorker(Clock::duration::zero(),
                     [finish = std::move(finish), error = plan.error] { finish(error); });
    }
}

} // namespace firebase::detail

namespace firebase::testing {

using detail::control;
using detail::indexOf;

// One call switches every step to test mode. Steps without a plan of their own then succeed on the
// worker with no delay.
void configure(Step step, Plan plan) {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    c.testMode = true;
    c.plans[indexOf(step)] = plan;
}

// Live interstitials, their count, the last shown ad and the no-fill switch are kept. Tasks
// already posted to the worker are not recalled and still run.
void reset() {
    auto& c = control();
    std::array<std::deque<std::function<void(int)>>, detail::stepCount> dropped;
    {
        std::lock_guard lock(c.mutex);
        c.testMode = false;
        c.plans = {};
        dropped.swap(c.held);
        c.calls = {};
        c.adMobAppId.reset();
        c.adUnitId.clear();
        c.adParent = nullptr;
        c.adRequest = {};
        c.analyticsInitializations = 0;
        c.collectionEnabled = true;
        c.adMobInitializeResult = {};
        c.history.clear();
    }
    // The dropped steps' captures are destroyed outside the lock.
}

// Held steps leave in the order they were issued: with two loads held, the first release completes
// the earlier one. The step is taken out under the lock and run outside it, since finishing may
// need the control mutex or issue further steps.
bool release(Step step, int error) {
    std::function<void(int)> finish;
    {
        auto& c = control();
        std::lock_guard lock(c.mutex);
        auto& queue = c.held[indexOf(step)];
        if (queue.empty()) {
            return false;
        }
        finish = std::move(queue.front());
        queue.pop_front();
    }
    finish(error);
    return true;
}

int heldCount(Step step) {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return static_cast<int>(c.held[indexOf(step)].size());
}

int callCount(Step step) {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.calls[indexOf(step)];
}

// The count is atomic, so it needs no lock.
int liveInterstitials() {
    return control().liveCount.load();
}

std::optional<std::string> lastAdMobAppId() {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.adMobAppId;
}

std::string lastAdUnitId() {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.adUnitId;
}

jobject lastAdParent() {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.adParent;
}

admob::AdRequest lastAdRequest() {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.adRequest;
}

int analyticsInitializeCount() {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.analyticsInitializations;
}

bool analyticsCollectionEnabled() {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.collectionEnabled;
}

std::vector<admob::InterstitialAd::PresentationState> presentationHistory() {
    auto& c = control();
    std::lock_guard lock(c.mutex);
    return c.history;
}

bool reportPresentationState(admob::InterstitialAd::PresentationState state) {
    std::shared_ptr<admob::detail::InterstitialCore> core;
    {
        auto& c = control();
        std::lock_guard lock(c.mutex);
        // Promoting the weak pointer keeps the core alive while the listener runs. The control
        // lock must end before reportState(), which takes the core's mutex first and the control
        // mutex second.
        core = c.lastShown.lock();
    }
    if (!core) {
        return false;
    }
    admob::detail::reportState(core, state);
    return true;
}

// reset() locks the control mutex itself and turns test mode off, so it has to run before the lock
// is taken and the flag is set.
Scope::Scope() {
    reset();
    auto& c = control();
    std::lock_guard lock(c.mutex);
    c.testMode = true;
}

Scope::~Scope() {
    reset();
}

} // namespace firebase::testing
