#pragma once

// What the desktop program needs to stand in for the ad's own window: whether a shown
// interstitial covers the screen now (it draws its overlay while it does), the click that
// closes it before its three seconds are up, and a run with no ads at all.

namespace firebase::desktop {

bool isAdCoveringScreen();
// Hides every covering interstitial, reporting the hidden state to its listener.
void dismissAd();
// While set, every load fails with kAdMobErrorNoFill, as when AdMob has no ad to serve, so no
// interstitial ever becomes ready. Off by default; reset() leaves it as it is.
void setNoFill(bool noFill);

} // namespace firebase::desktop
