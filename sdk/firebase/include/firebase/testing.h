#pragma once

// The control seam for tests. Until a test configures it, the stand-in behaves as on the
// desktop: every step succeeds on the stand-in's own thread after a short delay (0.3 s for the
// start-up steps, 1 s for a load), and a shown ad is hidden after three seconds or at
// desktop::dismissAd(). Once configured, steps follow their plans (by default: succeed on the
// worker at once) and a shown ad stays until it is dismissed or a state is reported.

#include "firebase/admob.h"
#include "firebase/admob/interstitial_ad.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace firebase::testing {

enum class Step { AppCreate, AdMobInitialize, InterstitialInitialize, LoadAd, Show };

enum class Delivery {
    Worker, // the stand-in's own thread, as the real SDK does
    Inline, // the calling thread, before the call returns: the future is already complete
};

// App creation is synchronous, so for it only the error counts: non-zero makes Create answer
// null. Holding a step keeps its future pending until release() is called for it.
struct Plan {
    int error = 0;
    bool holdUntilReleased = false;
    Delivery delivery = Delivery::Worker;

    static Plan succeed(Delivery delivery = Delivery::Worker) { return {0, false, delivery}; }
    static Plan fail(int error = admob::kAdMobErrorInternalError,
                     Delivery delivery = Delivery::Worker) {
        return {error, false, delivery};
    }
    static Plan hold() { return {0, true, Delivery::Worker}; }
};

// Leaves the desktop default for test mode and sets the plan of one step.
void configure(Step step, Plan plan);
// Back to the desktop default with no plans, records cleared. Held steps are dropped: their
// futures stay pending for good.
void reset();

// Completes the oldest held occurrence of the step on the calling thread, with the error given.
// False when none is held.
bool release(Step step, int error = 0);
int heldCount(Step step);

// Times each step has been issued (guards that answer at once included).
int callCount(Step step);
int liveInterstitials();

// What the last calls were given. The AdMob app id is empty when Initialize had none.
std::optional<std::string> lastAdMobAppId();
std::string lastAdUnitId();
jobject lastAdParent();
admob::AdRequest lastAdRequest();
int analyticsInitializeCount();
bool analyticsCollectionEnabled();

// Every presentation state reported to a listener so far, in order.
std::vector<admob::InterstitialAd::PresentationState> presentationHistory();
// Reports a state to the most recently shown live interstitial on the calling thread, as the
// ad's own window would; false when there is none.
bool reportPresentationState(admob::InterstitialAd::PresentationState state);

// Keeps the stand-in's thread busy for its lifetime: steps delivered to that thread wait until it
// goes, so a test can register a completion callback before the step can complete.
class WorkerPause {
public:
    WorkerPause();  // returns once the thread is held
    ~WorkerPause(); // lets the thread go on
    WorkerPause(const WorkerPause&) = delete;
    WorkerPause& operator=(const WorkerPause&) = delete;

private:
    struct Gate;
    std::shared_ptr<Gate> gate;
};

// Test mode for its lifetime; the desktop default again afterwards.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace firebase::testing
