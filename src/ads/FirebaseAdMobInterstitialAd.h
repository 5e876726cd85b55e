#pragma once

#include "ads/ConsentStatusListener.h"
#include "engine/base/Ref.h"
#include "firebase/admob/interstitial_ad.h"
#include "firebase/future.h"

#include <memory>

// One full-screen AdMob ad, driven through initialisation, loading and showing. Firebase reports
// each step through a future that may complete on any thread; its completion callback only hands
// the future to the main thread, where the object's state changes. One object serves one ad:
// after a show or a failed step the ad manager replaces it with a fresh object.
//
// Reference protocol: each registered completion callback owns one reference to the object,
// taken just before registering; its main-thread continuation drops it first thing and stops
// when that was the last one. So an object released by its owner while a step is pending winds
// down when the step's continuation runs, and no callback is left pointing at it.
//
// While a shown ad covers the screen the director is paused (by one process-wide presentation
// listener). Main thread only, apart from the three completion callbacks.
class FirebaseAdMobInterstitialAd : public engine::Ref, public ConsentStatusListener {
public:
    // Autoreleased, already initialising; null when allocation fails. The id is stored, not
    // copied: its text must outlive the object.
    static FirebaseAdMobInterstitialAd* create(const char* adUnitId);

    ~FirebaseAdMobInterstitialAd() override;

    // Starts over with a new Firebase interstitial for `adUnitId`.
    bool init(const char* adUnitId);

    void initialize();
    // Drops the Firebase interstitial for a new one and initialises that.
    void reInitialize();
    // Loads an ad once initialisation is complete, unless one is loaded or loading.
    void prepare();
    // Shows a loaded ad; does nothing otherwise.
    void show();

    bool isInitialized() const { return initialized; }
    bool isReady() const { return ready; }
    // After a successful show, start over and load the next ad.
    void setEnableAutoloadNextAd(bool enabled) { autoloadNextAd = enabled; }

    // Firebase completion callbacks; `userData` is the object. Any thread.
    static void onCompletionInitialize(const firebase::Future<void>& future, void* userData);
    static void onCompletionLoadAd(const firebase::Future<void>& future, void* userData);
    static void onCompletionShow(const firebase::Future<void>& future, void* userData);

private:
    FirebaseAdMobInterstitialAd();

    using Continuation = void (FirebaseAdMobInterstitialAd::*)(const firebase::Future<void>&);

    // Retains the object for the callback and registers it, when the future is valid.
    void awaitCompletion(const firebase::Future<void>& future,
                         firebase::Future<void>::TypedCompletionCallback callback);
    static void handOver(const firebase::Future<void>& future, void* userData,
                         Continuation continuation);
    // Drops the pending callback's reference; false when that destroyed the object.
    bool takeBackCallbackReference();

    void initializeFinished(const firebase::Future<void>& result);
    void loadFinished(const firebase::Future<void>& result);
    void showFinished(const firebase::Future<void>& result);
    void requestAd();
    void replaceInterstitial();

    bool initialized = false;
    bool ready = false;
    bool autoloadNextAd = false;
    const char* adUnitId = nullptr;                                // not owned
    std::unique_ptr<firebase::admob::InterstitialAd> interstitial; // owned
};
