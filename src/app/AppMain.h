#pragma once

#include "app/AppMainBase.h"
#include "engine/base/Geometry.h"

// The application object the engine drives: at launch it fits the design resolution, runs 60
// frames a second, starts Firebase and the ads, and runs the playing table once the banner's place
// is known; it suspends the game when the app goes to the background. One exists per process.
class AppMain : public AppMainBase {
public:
    // The app's AdMob ad units: the banner's and the interstitial's.
    static constexpr const char* BANNER_UNIT_ID = "ca-app-pub-5811200419460127/3052468917";
    static constexpr const char* INTERSTITIAL_UNIT_ID = "ca-app-pub-5811200419460127/8716340295";

    // The design size for a window of w x h: 900 x 1600 when the larger side exceeds 1400,
    // else 720 x min(h, 1280). Shown with the fixed-height policy, so only the height is kept
    // as it stands and the width follows the surface's shape.
    static engine::Size designResolutionFor(float width, float height);

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void configureGLView() override;
};
