// The host's sleep on the X display in a real window: what ends it, and what it must not sleep
// through (events SDL or Xlib hold already, a post from another thread).
#include "desktop/DisplayWait.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

// Xlib's macros (None, Bool, Status) last: they clash with names in gtest's headers.
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Outcome = desktop::DisplayWait::Outcome;
// Long enough that a wait that should have ended at once fails the test by timing out.
constexpr int kLongWaitMs = 20000;

class DisplayWaitWindowTest : public testing::Test {
protected:
    // One connection and one window for the whole suite, as the host has.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) {
            return;
        }
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            setUpError = SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("wait", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info)) {
            setUpError = SDL_GetError();
            return;
        }
        display = info.info.x11.display;
        xWindow = info.info.x11.window;
    }
    static void TearDownTestSuite() {
        if (window) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            if (std::getenv("KLONDIKE_REQUIRE_WINDOW")) {
                FAIL() << "no display for the window";
            }
            GTEST_SKIP() << "no X display: these tests run under xvfb-run as the CTest test "
                            "desktop_display_wait_test_window";
        }
        ASSERT_NE(display, nullptr) << "no window: " << setUpError;
        // What came before (the window's creation, the last test) is read and dropped.
        XSync(display, False);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }

    // A property of the window changed from another client: SDL's connection is sent an event.
    void changePropertyFromElsewhere() {
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        const Atom name = XInternAtom(other, "KLONDIKE_TEST", False);
        const unsigned char value = 1;
        XChangeProperty(other, xWindow, name, XA_INTEGER, 8, PropModeReplace, &value, 1);
        XSync(other, False);
        XCloseDisplay(other);
    }

    static inline SDL_Window* window = nullptr;
    static inline Display* display = nullptr;
    static inline Window xWindow = 0;
    static inline std::string setUpError;
};

TEST_F(DisplayWaitWindowTest, TimesOutWhenNothingComes) {
    desktop::DisplayWait wait(window);
    ASSERT_TRUE(wait.isAvailable());
    EXPECT_EQ(wait.wait(20), Outcome::TimedOut);
}

TEST_F(DisplayWaitWindowTest, AWakeFromAnotherThreadEndsTheWaitAndIsTakenOnce) {
    desktop::DisplayWait wait(window);
    ASSERT_TRUE(wait.isAvailable());
    std::thread poster([&wait] { wait.wake(); });
    EXPECT_EQ(wait.wait(kLongWaitMs), Outcome::Woken);
    poster.join();
    // Two wakes before a wait end that one wait only.
    wait.wake();
    wait.wake();
    EXPECT_EQ(wait.wait(kLongWaitMs), Outcome::Woken);
    EXPECT_EQ(wait.wait(20), Outcome::TimedOut);
}

TEST_F(DisplayWaitWindowTest, AnEventOnTheConnectionEndsTheWait) {
    desktop::DisplayWait wait(window);
    ASSERT_TRUE(wait.isAvailable());
    changePropertyFromElsewhere();
    EXPECT_EQ(wait.wait(kLongWaitMs), Outcome::DisplayData);
}

TEST_F(DisplayWaitWindowTest, EventsHeldAlreadyAreNotSleptThrough) {
    desktop::DisplayWait wait(window);
    ASSERT_TRUE(wait.isAvailable());
    // Xlib reads the event off the connection along with the sync's reply: the connection is
    // silent, the event waits in Xlib's queue.
    changePropertyFromElsewhere();
    XSync(display, False);
    EXPECT_EQ(wait.wait(kLongWaitMs), Outcome::DisplayData);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    // One in SDL's own queue.
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&user), 1);
    EXPECT_EQ(wait.wait(kLongWaitMs), Outcome::DisplayData);
}

} // namespace
