// The desktop's keyboard shortcuts in a real window: every key here is an SDL key event pushed
// into SDL's queue at a frame boundary, which the host polls and sends on as a person's key.
#include "../store/ScratchStore.h"
#include "app/AppMain.h"
#include "desktop/DesktopHost.h"
#include "desktop/KeyShortcuts.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "game/GameScene.h"
#include "ui/TableWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

namespace {

constexpr unsigned kSeed = 4;

class KeyShortcutsWindowTest : public testing::Test {
protected:
    // Called once a frame, at the frame boundary, until it returns true.
    using Step = std::function<bool(GameScene&)>;

    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            if (std::getenv("KLONDIKE_REQUIRE_WINDOW")) {
                FAIL() << "no display for the window";
            }
            GTEST_SKIP() << "no display for a window: these tests run under xvfb-run as the "
                            "CTest test desktop_key_shortcuts_test_window";
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    void play(std::deque<Step> plan) {
        desktop::Options options;
        options.width = 720;
        options.height = 1280;
        options.dataDirectory = scratch.path();
        options.seed = kSeed;
        options.realTime = false;
        options.noAds = true;
        GameScene::setDealSeed(kSeed);
        AppMain app;
        desktop::DesktopHost runningHost(options, {});
        host = &runningHost;
        int frames = 0;
        bool closed = false;
        runningHost.setFrameHook([&] {
            GameScene* table = GameScene::running();
            if (closed || !table || !runningHost.getWindow()) {
                return;
            }
            if (++frames > 60 * 30) {
                ADD_FAILURE() << "the plan did not finish";
                plan.clear();
            }
            if (!plan.empty()) {
                if (plan.front()(*table)) {
                    plan.pop_front();
                }
                if (HasFatalFailure()) {
                    plan.clear();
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
        runningHost.run(app);
        host = nullptr;
        GameScene::setDealSeed(std::nullopt);
        EXPECT_TRUE(closed) << "the run ended before its plan did";
    }

    // A key pressed and released, with the modifiers held; `repeat` marks a held key's repeat.
    Step key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
        return [this, sym, mod, repeat](GameScene&) {
            for (bool down : {true, false}) {
                SDL_Event event{};
                event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                event.key.windowID = SDL_GetWindowID(host->getWindow());
                event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
                event.key.repeat = repeat ? 1 : 0;
                event.key.keysym.sym = sym;
                event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
                event.key.keysym.mod = mod;
                SDL_PushEvent(&event);
            }
            return true;
        };
    }
    // Lets the popups' fades end.
    static Step frames(int count) {
        auto left = std::make_shared<int>(count);
        return [left](GameScene&) { return --*left <= 0; };
    }
    static Step then(std::function<void(GameScene&)> check) {
        return [check = std::move(check)](GameScene& table) {
            check(table);
            return true;
        };
    }
    static TableWindow* popup(GameScene& table) {
        return dynamic_cast<TableWindow*>(table.getChildByTag(GameScene::kPopupTag));
    }

    store_testing::ScratchStore scratch;
    desktop::DesktopHost* host = nullptr; // the running host; null outside `play`
};

TEST_F(KeyShortcutsWindowTest, KeysOpenAndClosePopupsAndThePanelLikeTheButtons) {
    auto settings = std::make_shared<TableWindow*>(nullptr);
    play({
        [](GameScene& table) { return table.isAtRest(); },
        key(SDLK_F5, KMOD_NONE, true),
        frames(2),
        then([](GameScene& table) {
            EXPECT_EQ(popup(table), nullptr) << "a held key's repeat opened a popup";
            EXPECT_FALSE(table.isMenuUp());
        }),
        key(SDLK_F5),
        frames(12),
        then([settings](GameScene& table) {
            EXPECT_TRUE(table.isMenuUp()) << "the panel opens with its popup";
            *settings = popup(table);
            ASSERT_NE(*settings, nullptr);
            EXPECT_EQ((*settings)->getNumberOfRows(), 9);
        }),
        // Its key again keeps it, as its button does.
        key(SDLK_COMMA, KMOD_LCTRL),
        frames(12),
        then([settings](GameScene& table) { EXPECT_EQ(popup(table), *settings); }),
        // Another popup's key replaces it.
        key(SDLK_n, KMOD_RCTRL),
        frames(12),
        then([settings](GameScene& table) {
            TableWindow* newGame = popup(table);
            ASSERT_NE(newGame, nullptr);
            EXPECT_NE(newGame, *settings);
            EXPECT_EQ(newGame->getNumberOfRows(), 2);
        }),
        key(SDLK_F4),
        frames(12),
        then([](GameScene& table) {
            TableWindow* shown = popup(table);
            EXPECT_TRUE(shown == nullptr || shown->getNumberOfRows() != 2)
                << "the new-game popup stays under the statistics key";
        }),
        key(SDLK_F2),
        frames(12),
        // Escape: first the popup, then the panel, then nothing.
        key(SDLK_ESCAPE),
        frames(12),
        then([](GameScene& table) {
            EXPECT_EQ(popup(table), nullptr);
            EXPECT_TRUE(table.isMenuUp());
        }),
        key(SDLK_ESCAPE),
        frames(12),
        then([](GameScene& table) { EXPECT_FALSE(table.isMenuUp()); }),
        key(SDLK_ESCAPE),
        frames(12),
        then([](GameScene& table) { EXPECT_FALSE(table.isMenuUp()); }),
    });
}

TEST_F(KeyShortcutsWindowTest, CtrlZUndoesTheLastMoveAndPlainZDoesNot) {
    play({
        [](GameScene& table) { return table.isAtRest(); },
        then([](GameScene& table) { table.deckTapped(0); }),
        [](GameScene& table) { return table.isAtRest(); },
        then([](GameScene& table) { ASSERT_EQ(table.getHistoryCount(), 1); }),
        key(SDLK_z),
        frames(2),
        then([](GameScene& table) { EXPECT_EQ(table.getHistoryCount(), 1); }),
        key(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT),
        frames(2),
        then([](GameScene& table) { EXPECT_EQ(table.getHistoryCount(), 1); }),
        key(SDLK_z, KMOD_LCTRL),
        frames(2),
        [](GameScene& table) { return table.isAtRest(); },
        then([](GameScene& table) {
            EXPECT_EQ(table.getHistoryCount(), 0);
            EXPECT_EQ(table.getOpened().size(), 0u);
        }),
    });
}

TEST(KeyShortcutsTest, SdlKeysAndModifiersMapOntoTheEngine) {
    using Key = engine::EventKeyboard::KeyCode;
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_z), Key::KEY_Z);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_a), Key::KEY_A);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_F12), Key::KEY_F12);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_F2), Key::KEY_F2);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_AC_BACK), Key::KEY_ESCAPE);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_LCTRL), Key::KEY_NONE);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlModifiers(KMOD_RCTRL | KMOD_NUM),
              engine::EventKeyboard::kCtrl);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlModifiers(KMOD_LSHIFT | KMOD_RALT),
              engine::EventKeyboard::kShift | engine::EventKeyboard::kAlt);
}

} // namespace
