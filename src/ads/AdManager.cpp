#include "ads/AdManager.h"

#include <cassert>
#include <new>

// The banner and the interstitial ad objects join this record with their own classes; until
// then the manager holds neither, and every operation takes its no-ad path.
struct AdManager::Impl {
    // Stored, not copied (see setupInterstitial).
    const char* interstitialUnitId = nullptr;
};

AdManager* AdManager::getInstance() {
    static AdManager* instance = new (std::nothrow) AdManager();
    return instance;
}

AdManager::AdManager()
    : impl(std::make_unique<Impl>()) {}

AdManager::~AdManager() = default;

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
    // Entry point of the interstitial: a new interstitial ad object is created here from
    // `impl->interstitialUnitId` and stored in place of the old one (it initialises and loads by
    // itself). No interstitial can be made yet, so nothing is stored.
}

bool AdManager::isReadyInterstitial() const {
    // True when an interstitial is stored and ready; none can be stored yet.
    return false;
}

bool AdManager::showInterstitialIfReady() {
    if (!isReadyInterstitial()) {
        return false;
    }
    // The stored interstitial is shown here once there can be one.
    return false;
}
