#pragma once

// One full-screen ad: initialise it, load it, show it once. Each step answers with a future that
// completes on the stand-in's own thread; the matching LastResult() returns the same future.
//
// Destroying the ad while a step is pending is allowed: the step's future still completes (its
// completion callback still runs), but the ad itself is detached, so its listener is never
// called again and nothing touches the destroyed object.

#include "firebase/admob/types.h"
#include "firebase/future.h"

#include <memory>

namespace firebase::admob {

namespace detail {
struct InterstitialCore;
}

class InterstitialAd {
public:
    // A fixed underlying type: the ad's window may report states beyond these two.
    enum PresentationState : int {
        kPresentationStateHidden = 0,
        kPresentationStateCoveringUI = 1,
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        // Runs on the thread that completes the show (or hides the ad). Destroying the ad waits
        // for a running notification, so the listener must not wait for a thread that may be
        // destroying the ad.
        virtual void OnPresentationStateChanged(InterstitialAd* interstitial_ad,
                                                PresentationState state) = 0;
    };

    InterstitialAd();
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    // A second call answers kAdMobErrorAlreadyInitialized. The id is copied.
    Future<void> Initialize(AdParent parent, const char* ad_unit_id);
    Future<void> InitializeLastResult() const { return initializeResult; }

    // Before a successful Initialize: kAdMobErrorUninitialized; while a load is pending:
    // kAdMobErrorLoadInProgress.
    Future<void> LoadAd(const AdRequest& request);
    Future<void> LoadAdLastResult() const { return loadAdResult; }

    // Shows a loaded ad once; otherwise answers kAdMobErrorInvalidRequest.
    Future<void> Show();
    Future<void> ShowLastResult() const { return showResult; }

    PresentationState presentation_state() const;

    // Not owned; must outlive the ad or be replaced first. Null stops the notifications.
    void SetListener(Listener* listener);

private:
    std::shared_ptr<detail::InterstitialCore> core;
    Future<void> initializeResult;
    Future<void> loadAdResult;
    Future<void> showResult;
};

} // namespace firebase::admob
