#include "ads/AdManager.h"

#include "ads/FirebaseAdMobBannerAd.h"
#include "ads/FirebaseAdMobInterstitialAd.h"
#include "engine/base/Ref.h"

#include <cassert>
#include <new>
#include <utility>

struct AdManager::Impl {
    // Retained; null until showBannerAd made one.
    engine::RefPtr<FirebaseAdMobBannerAd> banner;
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
    if (!bannerUnitId) {
        return;
    }
    FirebaseAdMobBannerAd* banner =
        FirebaseAdMobBannerAd::create(bannerUnitId, FirebaseAdMobBannerAd::Position::Bottom,
                                      FirebaseAdMobBannerAd::Size::FullWidth);
    // The new one is retained before the old one goes; storing the same one changes nothing.
    impl->banner = banner;
    if (banner) {
        banner->loadRequest();
    }
}

void AdManager::getBannerAdBoundingBox(BoundingBoxCallback callback) const {
    assert(callback && "AdManager: getBannerAdBoundingBox needs a callback");
    if (!callback) {
        return;
    }
    if (impl->banner) {
        impl->banner->getBoundingBox(std::move(callback));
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
