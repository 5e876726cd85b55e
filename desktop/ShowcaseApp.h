#pragma once

#include "engine/app/Application.h"
#include "engine/base/Geometry.h"

namespace engine {
class GLView;
}

namespace desktop {

// The application object `klondike` runs until the game's own one takes over: it fits the view
// as the game does (a fixed-height design resolution), shows the showcase scene, stops and
// starts the frame loop for background and foreground, and rebuilds the scene for a new surface
// size. Removed together with ShowcaseScene.
class ShowcaseApp : public engine::Application {
public:
    // The design size for a surface of w x h pixels: 900 x 1600 when the larger side exceeds
    // 1400, else 720 x min(h, 1280).
    static engine::Size designSizeFor(float width, float height);
    // Applies that size with the fixed-height policy to the view, from its frame size.
    static void applyDesignResolution(engine::GLView* view);

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;
};

} // namespace desktop
