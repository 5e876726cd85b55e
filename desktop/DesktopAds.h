#pragma once

namespace desktop {

// The ads' part of the launch, until the game's own application object takes it over: Firebase
// starts (AdMob's app id from the Java side's configuration), and the ad manager stores the
// interstitial's unit id, so that a table's chance of a load can come true. Main thread, once,
// after the Java side has started.
void startAds();

} // namespace desktop
