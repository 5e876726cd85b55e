#pragma once

#include <string>

namespace desktop {

// What a play script drives: the program's finger, its surface and its lifecycle. The desktop
// host implements it; tests record the calls. Coordinates are surface pixels from the top-left.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    virtual void touchBegin(float x, float y) = 0;
    virtual void touchMove(float x, float y) = 0;
    virtual void touchEnd(float x, float y) = 0;
    // Saves the current frame as PNG; false when the file cannot be written.
    virtual bool saveScreenshot(const std::string& file) = 0;
    virtual void resizeSurface(int width, int height) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // Ends the run after this frame boundary (going to the background first).
    virtual void quit() = 0;
};

} // namespace desktop
