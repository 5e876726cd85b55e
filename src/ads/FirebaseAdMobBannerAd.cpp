/*
 * Turns each banner operation into a helper call under the id drawn at construction. Setup is
 * posted during creation and removal at destruction, so the operations between them reach Java in
 * that order.
 */
#include "ads/FirebaseAdMobBannerAd.h"

#include "ads/FirebaseAdMobBannerAdHelper.h"

#include <new>
#include <utility>

namespace {

// Incremented before use, so the first banner is 1; main thread only.
int lastBannerId = 0;

} // namespace

FirebaseAdMobBannerAd::FirebaseAdMobBannerAd()
    : id(++lastBannerId) {}

FirebaseAdMobBannerAd* FirebaseAdMobBannerAd::create(const char* adUnitId, Position position,
                                                     Size size) {
    return engine::createAutoreleased(
        new (std::nothrow) FirebaseAdMobBannerAd(),
        [&](FirebaseAdMobBannerAd* banner) { return banner->init(adUnitId, position, size); });
}

bool FirebaseAdMobBannerAd::init(const char* adUnitId, Position position, Size size) {
    this->size = size;
    FirebaseAdMobBannerAdHelper::setup(id, adUnitId, position, size);
    // Setup has only been posted by now, so a failure on the Java side cannot show in this result.
    return true;
}

FirebaseAdMobBannerAd::~FirebaseAdMobBannerAd() {
    FirebaseAdMobBannerAdHelper::remove(id);
}

void FirebaseAdMobBannerAd::loadRequest() {
    if (!shouldStayAdRequest()) {
        FirebaseAdMobBannerAdHelper::loadRequest(id);
        return;
    }
    // The waiting closure keeps the banner alive until the consent step has finished.
    engine::RefPtr<FirebaseAdMobBannerAd> self(this);
    // The banner's own listener now holds a reference to it, so releasing it elsewhere does not
    // destroy it before the event or unsubscribe(). Asking again while waiting replaces the
    // closure, so one load goes out, not two.
    listenConsentProcessFinish([self] { FirebaseAdMobBannerAdHelper::loadRequest(self->getId()); });
}

void FirebaseAdMobBannerAd::setIsHidden(bool hidden) {
    FirebaseAdMobBannerAdHelper::setIsHidden(id, hidden);
}

void FirebaseAdMobBannerAd::getBoundingBox(BoundingBoxCallback callback) const {
    FirebaseAdMobBannerAdHelper::getBoundingBox(id, std::move(callback));
}
