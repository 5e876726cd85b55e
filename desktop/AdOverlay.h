#pragma once

namespace desktop {

// Stands in for the ad's own window: while the Firebase stand-in reports a shown interstitial
// covering the screen, a layer over the whole running scene says that an ad would show here,
// and a click on it closes the ad. The layer takes every touch, so the table under it gets none;
// the game itself is paused under it by the ads' presentation listener, not by this class.
class AdOverlay {
public:
    AdOverlay() = delete;

    static constexpr const char* kNodeName = "adOverlay";
    // Above everything the table shows, its popups included.
    static constexpr int kZOrder = 100000;

    // After each frame: puts the layer on the running scene, or takes it away, to match the ad
    // (a frame may have replaced the scene under it). True when the scene changed and needs
    // drawing again. Main thread.
    static bool update();
};

} // namespace desktop
