// The desktop host in a real window, scrolled with the mouse wheel: SDL wheel events pushed into
// SDL's queue at a frame boundary, which the host polls and hands to the engine, over a list
// view of a scene of this test's own.
#include "desktop/DesktopApp.h"
#include "desktop/DesktopHost.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/Scene.h"
#include "tests/support/ScratchDirectory.h"
#include "ui/list/TableView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>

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
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            if (std::getenv("KLONDIKE_REQUIRE_WINDOW")) {
                FAIL() << "no display for the window";
            }
            GTEST_SKIP() << "no display for a window: this test runs under xvfb-run as the "
                            "CTest test desktop_mouse_wheel_test_window";
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    // Runs the list in a window and calls each step once a frame until it returns true; then
    // closes the window.
    int play(std::deque<std::function<bool()>> plan) {
        desktop::Options options;
        options.width = 720;
        options.height = 1280;
        options.dataDirectory = scratch.path();
        options.noBanner = true;
        options.realTime = false;
        desktop::DesktopHost runningHost(options, {});
        host = &runningHost;
        int frames = 0;
        runningHost.setFrameHook([&] {
            // The first scene shows from the frame after the launch.
            if (closed || !app.list || !app.list->isRunning() || !runningHost.getWindow()) {
                return;
            }
            if (++frames > 600) {
                ADD_FAILURE() << "the plan did not finish within 600 frames";
                plan.clear();
            }
            if (!plan.empty()) {
                if (plan.front()()) {
                    plan.pop_front();
                }
                return;
            }
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.windowID = SDL_GetWindowID(runningHost.getWindow());
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&event);
            closed = true;
        });
        const int exitCode = runningHost.run(app);
        host = nullptr;
        return exitCode;
    }

    // A wheel turn with the pointer over the scene point `at` (window coordinates, which may
    // differ from surface pixels).
    void pushWheel(Vec2 at, float notches) {
        const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(host->getWindow(), &windowWidth, &windowHeight);
        const Vec2 origin = view->getViewPortRect().origin;
        const float pixelX = at.x * view->getScaleX() + origin.x;
        const float pixelY = view->getFrameSize().height - (at.y * view->getScaleY() + origin.y);
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(host->getWindow());
        event.wheel.which = 0;
        event.wheel.y = static_cast<Sint32>(notches);
        event.wheel.preciseY = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX =
            static_cast<Sint32>(std::lround(pixelX * windowWidth / view->getFrameSize().width));
        event.wheel.mouseY =
            static_cast<Sint32>(std::lround(pixelY * windowHeight / view->getFrameSize().height));
        SDL_PushEvent(&event);
    }

    test_support::ScratchDirectory scratch;
    ListApp app;
    desktop::DesktopHost* host = nullptr;
    bool closed = false;
};

TEST_F(MouseWheelWindowTest, TheWheelScrollsTheListUnderThePointerAndStopsAtItsEnd) {
    float top = 0;
    const int exitCode = play({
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
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(closed);
}

} // namespace
