#pragma once

#include <string>

namespace desktop {

// One line of a play script: what a person does at a frame boundary. Coordinates are surface
// pixels from the top-left corner.
struct ScriptCommand {
    enum class Kind { Tap, Drag, Wait, Screenshot, Resize, Background, Foreground, Quit, Hint };

    Kind kind = Kind::Wait;
    // The line of the script file it came from, counted from 1.
    int line = 0;
    // Tap: (x1, y1). Drag: from (x1, y1) to (x2, y2).
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    // Drag: frames the moves are spread over. Wait: frames to let pass.
    int frames = 0;
    // Resize: the new surface size in pixels.
    int width = 0;
    int height = 0;
    // Screenshot: where the PNG goes.
    std::string file;
};

} // namespace desktop
