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

    // The sub-folder of the data files that holds every picture at half the size.
    static constexpr const char* HALF_SIZE_IMAGES = "sd";
    // Texels per scene unit of the pictures for a screen of w x h pixels. The full set is drawn
    // for a 720 x 1280 screen; a screen that shows the table at half that size or less (the
    // smaller of w / 720 and h / 1280 at most 0.5) takes the half-size set, 0.5. Else, and for
    // sizes that are not positive numbers, the full set, 1.
    static float imageScaleFor(float width, float height);
    // Points the search paths and the content scale factor at the set for the current view's
    // frame, so that every picture the game names comes from it; fonts and sounds are shared.
    static void chooseImages();

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void configureGLView() override;
};
