#pragma once

#include "desktop/DesktopApp.h"

namespace desktop {

// The application object of `klondike --showcase`: shows the engine's showcase scene and builds
// it again for a new surface size, as the table does. Removed together with ShowcaseScene.
class ShowcaseApp : public DesktopApp {
protected:
    const char* appName() const override { return "ShowcaseApp"; }
    bool runFirstScene() override;
    void surfaceSizeChanged() override;
};

} // namespace desktop
