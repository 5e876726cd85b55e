#pragma once
// The app's AdMob ad units: one banner, one interstitial. The texts live for the whole run, as
// the ad objects that store them (not copies) need.

namespace ads {

inline constexpr const char* kBannerAdUnitId = "ca-app-pub-4817236509182734/6203915847";
inline constexpr const char* kInterstitialAdUnitId = "ca-app-pub-4817236509182734/9350172648";

} // namespace ads
