// The desktop host in a real window, scrolled with the mouse wheel: SDL wheel events pushed into
// SDL's queue at a frame boundary, which the host polls and hands to the engine, over a list
// view of a scene of this test's own.
#include "desktop/DesktopApp.h"
#include "desktop/DesktopHost.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/Scene.h"
#include "tests/desktop/WindowPlan.h"
#include "tests/support/ScratchDirectory.h"
#include "ui/list/TableView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <utility>

namespace {

using engine::Size;
using engine::Vec2;

// 40 rows of 50 units, top-down, in a list of 300 x 400 at scene (100, 200).
class Rows : public TableViewDataSource {
public:
    Size tableCellSizeForIndex(TableView*, long) override { return Size(300, 50); }
    TableViewCell* tableCellAtIndex(TableView* table, long) override {
        TableViewCell* cell = table->dequeueCell();
        return cell ? cell : TableViewCell::create();
    }
    long numberOfCellsInTableView(TableView*) override { return 40; }
};

class ListApp : public desktop::DesktopApp {
public:
    TableView* list = nullptr; // retained by the running scene

protected:
    const char* appName() const override { return "ListApp"; }
    bool runFirstScene() override {
        engine::Scene* scene = engine::Scene::create();
        list = TableView::create(&rows, Size(300, 400));
        list->setPosition(100, 200);
        list->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
        list->setBounceable(false);
        list->reloadData();
        scene->addChild(list);
        engine::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void surfaceSizeChanged() override {}

private:
    Rows rows;
};

class MouseWheelWindowTest : public testing::Test {
protected:
    void SetUp() override { desktop_testing::requireWindow("desktop_mouse_wheel_test_window"); }

    // Runs the list in a window and calls each step once a frame until it returns true; then
    // closes the window.
    desktop_testing::WindowRun play(std::deque<std::function<bool()>> plan) {
        desktop::Options options;
        options.width = 720;
        options.height = 1280;
        options.dataDirectory = scratch.path();
        options.noBanner = true;
        options.realTime = false;
        desktop::DesktopHost runningHost(options, {});
        host = &runningHost;
        // The first scene shows from the frame after the launch.
        const desktop_testing::WindowRun run = desktop_testing::playInWindow(
            runningHost, app, [this] { return app.list && app.list->isRunning(); }, std::move(plan),
            600);
        host = nullptr;
        return run;
    }

    // A wheel turn with the pointer over the scene point `at` (window coordinates, which may
    // differ from surface pixels).
    void pushWheel(Vec2 at, float notches) {
        const Vec2 pointer = desktop_testing::toWindow(host->getWindow(), at);
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(host->getWindow());
        event.wheel.which = 0;
        event.wheel.y = static_cast<Sint32>(notches);
        event.wheel.preciseY = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = static_cast<Sint32>(std::lround(pointer.x));
        event.wheel.mouseY = static_cast<Sint32>(std::lround(pointer.y));
        SDL_PushEvent(&event);
    }

    test_support::ScratchDirectory scratch;
    ListApp app;
    desktop::DesktopHost* host = nullptr; // the running host; null outside `play`
};

TEST_F(MouseWheelWindowTest, TheWheelScrollsTheListUnderThePointerAndStopsAtItsEnd) {
    float top = 0;
    const desktop_testing::WindowRun run = play({
        [&] {
            top = app.list->getContentOffset().y;
            EXPECT_EQ(top, app.list->minContainerOffset().y);
            pushWheel(Vec2(250, 400), -3); // towards the user: later rows come up
            return true;
        },
        [&] {
            EXPECT_FLOAT_EQ(app.list->getContentOffset().y, top + 3 * ScrollView::WHEEL_STEP);
            EXPECT_EQ(app.list->cellAtIndex(0), nullptr);
            pushWheel(Vec2(50, 400), -3); // beside the list: nothing
            return true;
        },
        [&] {
            EXPECT_FLOAT_EQ(app.list->getContentOffset().y, top + 3 * ScrollView::WHEEL_STEP);
            pushWheel(Vec2(250, 400), 10); // far past the top: stops there
            return true;
        },
        [&] {
            EXPECT_EQ(app.list->getContentOffset().y, top);
            EXPECT_NE(app.list->cellAtIndex(0), nullptr);
            return true;
        },
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.closed);
}

} // namespace
