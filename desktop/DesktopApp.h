#pragma once

#include "engine/app/Application.h"
#include "engine/base/Geometry.h"

namespace engine {
class GLView;
}

namespace desktop {

// The base of the engine demo's application object (the game itself runs on AppMain): the surface
// attributes, the view fitted with the game's fixed-height design resolution, 60 frames a second,
// the frame loop stopped in the background and started again in the foreground, and a new
// surface size applied to the view. Subclasses say which scene comes first and what a new size
// means for it.
class DesktopApp : public engine::Application {
public:
    // Applies the game's design size (AppMain::designResolutionFor) with the fixed-height policy
    // to the view, from its frame size.
    static void applyDesignResolution(engine::GLView* view);

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;

protected:
    // The name in the lifecycle's log lines.
    virtual const char* appName() const = 0;
    // Runs the first scene; false when it cannot be made.
    virtual bool runFirstScene() = 0;
    // The view has just taken a new frame size and design resolution.
    virtual void surfaceSizeChanged() = 0;
};

} // namespace desktop
