// The interstitial's steps, their hand-over to the main thread and the pause while it shows.
#include "ads/FirebaseAdMobInterstitialAd.h"

#include "ads/FirebaseAdMobHelper.h"
#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/base/MainThread.h"

#include <new>
#include <utility>

namespace {

using PresentationState = firebase::admob::InterstitialAd::PresentationState;

void setDirectorPaused(bool paused) {
    auto apply = [paused] {
        engine::Director* director = engine::Director::getInstance();
        if (paused) {
            director->pause();
        } else {
            director->resume();
        }
    };
    if (engine::isMainThread()) {
        apply();
        return;
    }
    // Firebase reports from its own thread; the director is the main thread's. A paused director
    // still runs posted work, so the resume is never held back by the pause.
    engine::Director::performInMainThread(apply);
}

// Pauses the game while an ad covers it, for every interstitial of the process.
class Listener : public firebase::admob::InterstitialAd::Listener {
public:
    void OnPresentationStateChanged(firebase::admob::InterstitialAd* /*interstitialAd*/,
                                    PresentationState state) override {
        if (state == firebase::admob::InterstitialAd::kPresentationStateCoveringUI) {
            setDirectorPaused(true);
        } else if (state == firebase::admob::InterstitialAd::kPresentationStateHidden) {
            setDirectorPaused(false);
        }
    }
};

Listener* presentationListener() {
    // Never destroyed: Firebase may still report a state from its own thread while the process
    // exits, and the ads that hold it live as long.
    static Listener* listener = new (std::nothrow) Listener();
    return listener;
}

// The reference a pending completion callback owns, on its way to the main thread. When the
// director drops the hand-over unrun (it goes away first), the reference is released with it.
struct CallbackReference {
    explicit CallbackReference(FirebaseAdMobInterstitialAd* ad)
        : ad(ad) {}
    ~CallbackReference() {
        if (ad) {
            ad->release();
        }
    }
    CallbackReference(const CallbackReference&) = delete;
    CallbackReference& operator=(const CallbackReference&) = delete;

    FirebaseAdMobInterstitialAd* take() { return std::exchange(ad, nullptr); }

    FirebaseAdMobInterstitialAd* ad;
};

} // namespace

FirebaseAdMobInterstitialAd::FirebaseAdMobInterstitialAd() = default;

FirebaseAdMobInterstitialAd::~FirebaseAdMobInterstitialAd() {
    // A covering ad that goes away never reports itself hidden: give the game back its loop.
    if (interstitial && interstitial->presentation_state() ==
                            firebase::admob::InterstitialAd::kPresentationStateCoveringUI) {
        setDirectorPaused(false);
    }
    interstitial.reset();
    // The consent part drops a waiting listener as it goes.
}

FirebaseAdMobInterstitialAd* FirebaseAdMobInterstitialAd::create(const char* adUnitId) {
    auto* ad = new (std::nothrow) FirebaseAdMobInterstitialAd();
    return engine::createAutoreleased(ad, [adUnitId](FirebaseAdMobInterstitialAd* made) {
        made->interstitial.reset(new (std::nothrow) firebase::admob::InterstitialAd());
        if (!made->interstitial) {
            return false;
        }
        made->adUnitId = adUnitId;
        made->initialize();
        return true;
    });
}

bool FirebaseAdMobInterstitialAd::init(const char* adUnitId) {
    // Starting over: the new interstitial must be initialised even when the old one was.
    initialized = false;
    replaceInterstitial();
    this->adUnitId = adUnitId;
    initialize();
    return true;
}

void FirebaseAdMobInterstitialAd::replaceInterstitial() {
    interstitial.reset(); // the old one goes first: its listener must not outlive it
    interstitial.reset(new (std::nothrow) firebase::admob::InterstitialAd());
    ready = false; // whatever was loaded went with the old one
}

void FirebaseAdMobInterstitialAd::awaitCompletion(
    const firebase::Future<void>& future,
    firebase::Future<void>::TypedCompletionCallback callback) {
    if (future.status() == firebase::kFutureStatusInvalid) {
        return;
    }
    retain(); // owned by the callback until its continuation runs
    future.OnCompletion(callback, this);
}

void FirebaseAdMobInterstitialAd::handOver(const firebase::Future<void>& future, void* userData,
                                           Continuation continuation) {
    auto reference =
        std::make_shared<CallbackReference>(static_cast<FirebaseAdMobInterstitialAd*>(userData));
    engine::Director::performInMainThread([reference, result = future, continuation] {
        FirebaseAdMobInterstitialAd* ad = reference->take();
        if (ad->takeBackCallbackReference()) {
            (ad->*continuation)(result);
        }
    });
}

bool FirebaseAdMobInterstitialAd::takeBackCallbackReference() {
    const std::uint32_t count = getReferenceCount();
    release();
    return count != 1;
}

void FirebaseAdMobInterstitialAd::onCompletionInitialize(const firebase::Future<void>& future,
                                                         void* userData) {
    handOver(future, userData, &FirebaseAdMobInterstitialAd::initializeFinished);
}

void FirebaseAdMobInterstitialAd::onCompletionLoadAd(const firebase::Future<void>& future,
                                                     void* userData) {
    handOver(future, userData, &FirebaseAdMobInterstitialAd::loadFinished);
}

void FirebaseAdMobInterstitialAd::onCompletionShow(const firebase::Future<void>& future,
                                                   void* userData) {
    handOver(future, userData, &FirebaseAdMobInterstitialAd::showFinished);
}

void FirebaseAdMobInterstitialAd::initialize() {
    if (initialized || !interstitial) {
        return;
    }
    interstitial->Initialize(FirebaseAdMobHelper::getAdParent(), adUnitId);
    awaitCompletion(interstitial->InitializeLastResult(), &onCompletionInitialize);
    initialized = true;
}

void FirebaseAdMobInterstitialAd::initializeFinished(const firebase::Future<void>& result) {
    if (result.error() != 0) {
        initialized = false;
        return;
    }
    if (interstitial) {
        interstitial->SetListener(presentationListener());
    }
    prepare();
}

void FirebaseAdMobInterstitialAd::reInitialize() {
    initialized = false;
    replaceInterstitial();
    initialize();
}

void FirebaseAdMobInterstitialAd::prepare() {
    if (ready || !interstitial) {
        return;
    }
    if (interstitial->InitializeLastResult().status() != firebase::kFutureStatusComplete) {
        return;
    }
    if (interstitial->LoadAdLastResult().status() == firebase::kFutureStatusPending) {
        return; // a load is already under way
    }
    if (shouldStayAdRequest()) {
        listenConsentProcessFinish(
            [self = engine::RefPtr<FirebaseAdMobInterstitialAd>(this)] { self->requestAd(); });
        return;
    }
    requestAd();
}

void FirebaseAdMobInterstitialAd::requestAd() {
    if (!interstitial) {
        return;
    }
    interstitial->LoadAd(FirebaseAdMobHelper::createAdRequest());
    awaitCompletion(interstitial->LoadAdLastResult(), &onCompletionLoadAd);
}

void FirebaseAdMobInterstitialAd::loadFinished(const firebase::Future<void>& result) {
    // A failed load leaves the object idle: the ad manager replaces it at its next load.
    if (result.error() == 0) {
        ready = true;
    }
}

void FirebaseAdMobInterstitialAd::show() {
    if (!ready || !interstitial) {
        return;
    }
    ready = false;
    interstitial->Show();
    awaitCompletion(interstitial->ShowLastResult(), &onCompletionShow);
}

void FirebaseAdMobInterstitialAd::showFinished(const firebase::Future<void>& result) {
    if (result.error() == 0 && autoloadNextAd) {
        initialized = false;
        replaceInterstitial();
        initialize();
    }
}
