// Starting the ads at launch.
#include "desktop/DesktopAds.h"

#include "ads/AdManager.h"
#include "ads/AdUnitIds.h"
#include "ads/FirebaseUtil.h"

namespace desktop {

void startAds() {
    FirebaseUtil::initAnalyticsAndAdMob(nullptr);
    AdManager::getInstance()->setupInterstitial(ads::kInterstitialAdUnitId);
}

} // namespace desktop
