/*
 * Keeps a playback position made of two numbers, the command in play and the step reached within
 * it, and moves it on by one frame at each call. Commands that use no frame are played back to
 * back in the same call, until one that does use the frame ends it.
 */
#include "desktop/ScriptRunner.h"

#include "desktop/Hint.h"
#include "desktop/ScriptHost.h"
#include "game/GameScene.h"

namespace desktop {

void ScriptRunner::atFrameBoundary(ScriptHost& host) {
    while (next < commands.size()) {
        // For a drag that follows a resize, one call resizes, moves on and presses. The next call
        // finds step 1 and sends the first move.
        if (playStep(commands[next], host)) {
            ++step;
            return;
        }
        ++next;
        step = 0;
    }
}

bool ScriptRunner::playStep(const ScriptCommand& command, ScriptHost& host) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
    case Kind::Tap:
        if (step == 0) {
            host.touchBegin(command.x1, command.y1);
            return true;
        }
        if (step == 1) {
            host.touchEnd(command.x1, command.y1);
            return true;
        }
        return false;
    case Kind::Drag:
        if (step == 0) {
            host.touchBegin(command.x1, command.y1);
            return true;
        }
        // With 4 frames, steps 1 to 4 move with t at 0.25, 0.5, 0.75 and 1, and step 5 releases.
        // With 0 frames step 1 goes straight to the release, so the division is never reached.
        if (step <= command.frames) {
            const float t = static_cast<float>(step) / static_cast<float>(command.frames);
            // The last move lands exactly on the end point, whatever the rounding of t.
            const bool last = step == command.frames;
            host.touchMove(last ? command.x2 : command.x1 + (command.x2 - command.x1) * t,
                           last ? command.y2 : command.y1 + (command.y2 - command.y1) * t);
            return true;
        }
        if (step == command.frames + 1) {
            host.touchEnd(command.x2, command.y2);
            return true;
        }
        return false;
    case Kind::Wait:
        // A wait of 3 holds steps 0, 1 and 2; at step 3 the next command starts.
        return step < command.frames;
    case Kind::Screenshot:
        if (!host.saveScreenshot(command.file)) {
            failures.push_back("script:" + std::to_string(command.line) + ": cannot write \"" +
                               command.file + "\"");
        }
        return false;
    case Kind::Resize:
        host.resizeSurface(command.width, command.height);
        return false;
    case Kind::Background:
        host.enterBackground();
        return false;
    case Kind::Foreground:
        host.enterForeground();
        return false;
    case Kind::Hint:
        if (GameScene* table = GameScene::running()) {
            showHint(*table);
        }
        return false;
    case Kind::Quit:
        host.quit();
        // Commands after a quit are dropped.
        next = commands.size();
        return true;
    }
    return false;
}

} // namespace desktop
