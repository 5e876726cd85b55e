#pragma once

// What the desktop program needs to stand in for the ad's own window: whether a shown
// interstitial covers the screen now (it draws its overlay while it does), and the click that
// closes it before its three seconds are up.

namespace firebase::desktop {

bool isAdCoveringScreen();
// Hides every covering interstitial, reporting the hidden state to its listener.
void dismissAd();

} // namespace firebase::desktop
