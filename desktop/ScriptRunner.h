#pragma once

#include "desktop/ScriptCommand.h"

#include <cstddef>
#include <string>
#include <vector>

namespace desktop {

class ScriptHost;

// Plays a parsed script at frame boundaries, as a person would: the host calls
// `atFrameBoundary` before every frame, and the runner does what falls at that boundary.
//
// Frames each command takes: tap 2 (pressed for one frame, released before the next),
// drag FRAMES + 2 (press, FRAMES moves whose last one reaches the end point, release), wait
// FRAMES; screenshot, resize, background and foreground take none (the next command follows at
// the same boundary); quit ends the script.
class ScriptRunner {
public:
    ScriptRunner() = default;
    explicit ScriptRunner(std::vector<ScriptCommand> commands)
        : commands(std::move(commands)) {}

    void atFrameBoundary(ScriptHost& host);
    // True once every command has run (or quit was played). An empty script is finished.
    bool isFinished() const { return next >= commands.size(); }
    bool isEmpty() const { return commands.empty(); }
    // Screenshots that could not be written, as "script:LINE: cannot write "FILE"".
    const std::vector<std::string>& getFailures() const { return failures; }

private:
    // Plays the current command's part at this boundary; true when it used up the frame.
    bool playStep(const ScriptCommand& command, ScriptHost& host);

    std::vector<ScriptCommand> commands;
    std::size_t next = 0;
    // Boundaries already played of commands[next].
    int step = 0;
    std::vector<std::string> failures;
};

} // namespace desktop
