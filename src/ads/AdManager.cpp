#include "ads/AdManager.h"

#include "ads/FirebaseAdMobInterstitialAd.h"
#include "engine/base/Ref.h"

#include <cassert>
#include <new>

struct AdManager::Impl {
    // The banner joins here with its own class; until then there is none.
    engine::RefPtr<engine::Ref> banner; // retained
    // Stored, not copied (see setupInterstitial).
    const char* interstitialUnitId = nullptr;
    // Retained; replaced by a fresh object at every load that finds it not ready.
    engine::RefPtr<FirebaseAdMobInterstitialAd> interstitial;
};

AdManager* AdManager::getInstance() {
    static AdManager* instance = new (std::nothrow) AdManager();
    return instance;
}

AdManager::AdManager()
    : impl(std::make_unique<Impl>()) {}

AdManager::~AdManager() {
    impl->interstitial.reset();
    impl->banner.reset();
}

void AdManager::showBannerAd(const char* bannerUnitId) {
    assert(bannerUnitId && "AdManager: showBannerAd without a unit id");
    // Entry point of the banner: the banner ad object is created here from `bannerUnitId`
    // (position 0, size 1), stored, and asked to load. No banner can be made yet, so the stored
    // banner stays null and nothing is loaded.
    (void)bannerUnitId;
}

void AdManager::getBannerAdBoundingBox(BoundingBoxCallback callback) const {
    assert(callback && "AdManager: getBannerAdBoundingBox needs a callback");
    if (!callback) {
        return;
    }
    // No banner: the whole screen is the table's, at once.
    callback(engine::Rect());
}

void AdManager::setupInterstitial(const char* interstitialUnitId) {
    impl->interstitialUnitId = interstitialUnitId;
}

void AdManager::loadInterstitial() {
    if (isReadyInterstitial()) {
        return; // the loaded ad stays
    }
    if (!impl->interstitialUnitId) {
        return;
    }
    // The new object initialises and loads by itself; an older one still busy winds down when
    // its pending step's continuation drops the last reference. The new one is retained before
    // the old one is released.
    impl->interstitial = FirebaseAdMobInterstitialAd::create(impl->interstitialUnitId);
}

bool AdManager::isReadyInterstitial() const {
    return impl->interstitial && impl->interstitial->isReady();
}

bool AdManager::showInterstitialIfReady() {
    if (!isReadyInterstitial()) {
        return false;
    }
    impl->interstitial->show();
    return true;
}
