#pragma once

#include "desktop/ScriptCommand.h"

#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// A play script for `--script`: one command per line, run in order at frame boundaries.
//
//   tap X Y                     press, release at the next frame
//   drag X1 Y1 X2 Y2 [FRAMES]   press, FRAMES moves (default 10) ending at X2 Y2, release
//   wait FRAMES                 let FRAMES frames pass
//   screenshot FILE             save the current frame as PNG
//   resize W H                  change the surface size to W x H pixels (at the end of the
//                               frame boundary: resize lines in a row are one change)
//   background / foreground     leave the app / come back
//   quit                        leave the app and end the run
//
// '#' at the start of a line or after a blank starts a comment; blank lines are skipped.
// The whole text is checked before anything runs, so a mistake on line 40 stops the run before
// line 1 is played.
class Script {
public:
    static constexpr int kDefaultDragFrames = 10;

    // False on the first bad line; `error` is then "script:LINE: what is wrong" and `commands`
    // is left empty.
    static bool parse(std::string_view text, std::vector<ScriptCommand>& commands,
                      std::string& error);
    // Reads and parses a file; a file that cannot be read is an error too.
    static bool load(const std::string& path, std::vector<ScriptCommand>& commands,
                     std::string& error);
};

} // namespace desktop
