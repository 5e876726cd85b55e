#pragma once

#include "engine/base/Geometry.h"

// The screen's size, safe area and density. `getScaleFactor` may be called on any thread (the
// Java bridge attaches it); the others read the engine's view and belong to the main thread.
class DimensionUtil {
public:
    DimensionUtil() = delete;

    // Screen pixels per native point, asked of the Java side on every call; 0 when it cannot be
    // reached.
    static float getScaleFactor();
    // The frame size of the engine's view, in pixels; 0 x 0 (logged) before there is a view.
    static engine::Size getScreenSize();
    // The view's safe-area rectangle as the engine reports it; empty before there is a view.
    static engine::Rect getSafeAreaRect();
};
