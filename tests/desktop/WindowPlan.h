#pragma once
// Playing a plan in the desktop host's real window, for the window tests: the host runs as it
// does for a person, and at each frame boundary the plan's next step pushes SDL events into the
// queue the host polls, or checks what the last frames did.

#include "app/AppMain.h"
#include "desktop/DesktopHost.h"
#include "desktop/Options.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "game/GameScene.h"
#include "tests/store/ScratchStore.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace desktop_testing {

// For a window test's SetUp: without a display (an X display alone when `x11Only`) the test
// skips, or fails where KLONDIKE_REQUIRE_WINDOW says there must be one (the CTest entry
// `ctestName` runs it under xvfb-run). Sound stays off.
inline void requireWindow(const char* ctestName, bool x11Only = false) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (std::getenv("DISPLAY") || (!x11Only && std::getenv("WAYLAND_DISPLAY"))) {
        return;
    }
    if (std::getenv("KLONDIKE_REQUIRE_WINDOW")) {
        FAIL() << "no display for the window";
    }
    GTEST_SKIP() << "no display for a window: these tests run under xvfb-run (installed by "
                    "tools/setup.sh) as the CTest test "
                 << ctestName;
}

// A scene point in surface pixels from the top-left corner, as the view maps them.
inline engine::Vec2 toSurfacePixels(engine::Vec2 world) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Vec2 origin = view->getViewPortRect().origin;
    return {world.x * view->getScaleX() + origin.x,
            view->getFrameSize().height - (world.y * view->getScaleY() + origin.y)};
}

// A scene point in `window`'s own coordinates: surface pixels scaled to the window's size (they
// differ on high-density screens).
inline engine::Vec2 toWindow(SDL_Window* window, engine::Vec2 world) {
    const engine::Size surface = engine::Director::getInstance()->getOpenGLView()->getFrameSize();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const engine::Vec2 pixels = toSurfacePixels(world);
    return {pixels.x * static_cast<float>(width) / surface.width,
            pixels.y * static_cast<float>(height) / surface.height};
}

// A window event (SDL_WINDOWEVENT_CLOSE, _SIZE_CHANGED, _EXPOSED, ...) for `window`.
inline void pushWindowEvent(SDL_Window* window, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = static_cast<Uint8>(what);
    SDL_PushEvent(&event);
}

// A mouse button pressed or released at (x, y) in `window`'s coordinates. `clicks` is SDL's
// count within a multiple click; `which` the mouse (SDL_TOUCH_MOUSEID for the mouse events SDL
// makes up from touches).
inline void pushButton(SDL_Window* window, int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT,
                       Uint32 which = 0, int clicks = 1) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.which = which;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = static_cast<Uint8>(clicks);
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// The pointer moved from (fromX, fromY) to (x, y) in `window`'s coordinates, `held` the mask of
// the buttons down (SDL_BUTTON(...)).
inline void pushMotion(SDL_Window* window, int fromX, int fromY, int x, int y, Uint32 held = 0,
                       Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window);
    event.motion.which = which;
    event.motion.state = held;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = x - fromX;
    event.motion.yrel = y - fromY;
    SDL_PushEvent(&event);
}

// The centre of `node`'s box, as a scene point.
inline engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Rect box = node.getBoundingBox();
    return node.getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
}

struct WindowRun {
    int exitCode = -1;            // the host's
    bool closed = false;          // the plan ran to its end and closed the window
    int boundariesAfterClose = 0; // frame boundaries the host went through after that
};

// Runs `app` in `host`'s window and plays `plan` in it: at each frame boundary where `ready`
// holds, the first step is called, and goes once it returns true; the next starts at the next
// boundary. A fatal failure ends the plan (the rest builds on what failed), and so does running
// past `frameLimit` ready boundaries, which fails the test. Once the plan is done the window is
// closed with SDL's close event.
inline WindowRun playInWindow(desktop::DesktopHost& host, engine::Application& app,
                              const std::function<bool()>& ready,
                              std::deque<std::function<bool()>> plan, int frameLimit) {
    WindowRun run;
    int frames = 0;
    host.setFrameHook([&] {
        if (run.closed) {
            ++run.boundariesAfterClose;
            return;
        }
        if (!host.getWindow() || !ready()) {
            return;
        }
        if (++frames > frameLimit) {
            ADD_FAILURE() << "the plan did not finish within " << frameLimit << " frames";
            plan.clear();
        }
        if (!plan.empty()) {
            if (plan.front()()) {
                plan.pop_front();
            }
            if (testing::Test::HasFatalFailure()) {
                plan.clear();
            }
            return;
        }
        pushWindowEvent(host.getWindow(), SDL_WINDOWEVENT_CLOSE);
        run.closed = true;
    });
    run.exitCode = host.run(app);
    host.setFrameHook({});
    EXPECT_TRUE(run.closed) << "the run ended before its plan did";
    return run;
}

// The playing table in a window: a settings store of the test's own, and plans of steps on the
// running table.
class TableWindowTest : public testing::Test {
protected:
    // Called once a frame boundary, until it returns true.
    using Step = std::function<bool(GameScene&)>;

    // Plays `plan` on the table of deal `options.seed`, with frames as fast as they are drawn
    // (the input is made up anyway). `host` is the running host meanwhile.
    WindowRun play(desktop::Options options, std::deque<Step> plan, int frameLimit = 60 * 30) {
        options.dataDirectory = scratch.path();
        options.realTime = false;
        GameScene::setDealSeed(options.seed);
        AppMain app;
        desktop::DesktopHost runningHost(options, {});
        host = &runningHost;
        std::deque<std::function<bool()>> steps;
        for (Step& step : plan) {
            steps.push_back([step = std::move(step)] { return step(*GameScene::running()); });
        }
        const WindowRun run = playInWindow(
            runningHost, app, [] { return GameScene::running() != nullptr; }, std::move(steps),
            frameLimit);
        host = nullptr;
        GameScene::setDealSeed(std::nullopt);
        return run;
    }

    // The scene point `world` in the running window's coordinates, rounded to whole ones.
    std::pair<int, int> windowPoint(engine::Vec2 world) const {
        const engine::Vec2 at = toWindow(host->getWindow(), world);
        return {static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))};
    }

    static Step untilRest() {
        return [](GameScene& table) { return table.isAtRest(); };
    }
    static Step then(std::function<void(GameScene&)> action) {
        return [action = std::move(action)](GameScene& table) {
            action(table);
            return true;
        };
    }
    static Step wait(int frames) {
        auto left = std::make_shared<int>(frames);
        return [left](GameScene&) { return --*left <= 0; };
    }

    store_testing::ScratchStore scratch;
    desktop::DesktopHost* host = nullptr; // the running host; null outside `play`
};

} // namespace desktop_testing
