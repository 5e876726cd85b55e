#pragma once
// Shared by the scroll view and list view tests: the real director, headless, running a scene
// behind a view of 720 x 1280 pixels (one scene unit per pixel unless a test picks another
// frame), the engine's clock moved by hand, and fingers placed at scene points.

#include "engine/app/Clock.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/Scene.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace list_test {

using engine::Size;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60;

// The engine's millisecond clock, stopped; `advance` moves it.
class ManualClock {
public:
    ManualClock() {
        engine::Clock::setSource([this] { return now; });
    }
    ~ManualClock() { engine::Clock::setSource({}); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(std::int64_t milliseconds) { now += milliseconds; }

private:
    std::int64_t now = 100000;
};

class ListTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        useView(720, 1280, 160);
        scene = engine::Scene::create();
        director().runWithScene(scene);
        step();
    }
    void TearDown() override { test_support::EngineScope::reset(); }

    static engine::Director& director() { return *engine::Director::getInstance(); }

    // A frame of `width` x `height` pixels showing the 720 x 1280 design.
    void useView(float width, float height, float dpi) {
        engine::GLView* fresh = engine::GLView::create("test");
        fresh->setFrameSize(width, height);
        fresh->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        fresh->setDPI(dpi);
        director().setOpenGLView(fresh);
        view = fresh;
    }

    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            director().mainLoop(kFrame);
        }
    }

    // A scene point in the view's screen pixels (origin top-left, y down).
    Vec2 toScreen(Vec2 scenePoint) const {
        const Vec2 origin = view->getViewPortRect().origin;
        return {scenePoint.x * view->getScaleX() + origin.x,
                view->getFrameSize().height - (scenePoint.y * view->getScaleY() + origin.y)};
    }

    // One finger at a scene point; a move or an end comes `afterMs` milliseconds after the last
    // report.
    void begin(Vec2 at, intptr_t id = 1) { report(&engine::GLView::handleTouchesBegin, at, id); }
    void move(Vec2 to, std::int64_t afterMs = 10, intptr_t id = 1) {
        clock.advance(afterMs);
        report(&engine::GLView::handleTouchesMove, to, id);
    }
    void end(Vec2 at, std::int64_t afterMs = 10, intptr_t id = 1) {
        clock.advance(afterMs);
        report(&engine::GLView::handleTouchesEnd, at, id);
    }
    void cancel(Vec2 at, intptr_t id = 1) { report(&engine::GLView::handleTouchesCancel, at, id); }

    // A drag from `from` by `steps` equal moves of `each`, `everyMs` apart; the finger stays down.
    Vec2 drag(Vec2 from, Vec2 each, int steps, std::int64_t everyMs = 10) {
        begin(from);
        Vec2 at = from;
        for (int i = 0; i < steps; ++i) {
            at += each;
            move(at, everyMs);
        }
        return at;
    }

    ManualClock clock;
    engine::GLView* view = nullptr; // retained by the director
    engine::Scene* scene = nullptr; // retained by the director

private:
    using Report = void (engine::GLView::*)(int, const intptr_t[], const float[], const float[]);
    void report(Report handler, Vec2 at, intptr_t id) {
        const Vec2 screen = toScreen(at);
        (view->*handler)(1, &id, &screen.x, &screen.y);
    }
};

} // namespace list_test
