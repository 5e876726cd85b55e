// The desktop's keyboard shortcuts in a real window: every key here is an SDL key event pushed
// into SDL's queue at a frame boundary, which the host polls and sends on as a person's key.
#include "desktop/KeyShortcuts.h"
#include "game/GameScene.h"
#include "tests/desktop/WindowPlan.h"
#include "ui/TableWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <utility>

namespace {

// One fixed deal, so that each run plays the same cards.
constexpr unsigned kSeed = 4;

class KeyShortcutsWindowTest : public desktop_testing::TableWindowTest {
protected:
    void SetUp() override { desktop_testing::requireWindow("desktop_key_shortcuts_test_window"); }

    // This overload hides the base class's play, so the call below has to name the base.
    void play(std::deque<Step> plan) {
        desktop::Options options;
        options.width = 720;
        options.height = 1280;
        options.seed = kSeed;
        options.noAds = true;
        TableWindowTest::play(options, std::move(plan));
    }

    // A key pressed and released, with the modifiers held; `repeat` marks a held key's repeat.
    Step key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
        // The lambda reads `host` when the step runs, not when the plan is built: the plan's steps
        // are made before play is even called.
        return [this, sym, mod, repeat](GameScene&) {
            // Press and release are pushed in the same step, so both are in SDL's queue before the
            // next step runs.
            for (bool down : {true, false}) {
                SDL_Event event{};
                event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                event.key.windowID = SDL_GetWindowID(host->getWindow());
                event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
                event.key.repeat = repeat ? 1 : 0;
                event.key.keysym.sym = sym;
                event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
                // SDL_PushEvent does not change what SDL_GetModState reports, so the modifiers
                // travel only in the event itself.
                event.key.keysym.mod = mod;
                SDL_PushEvent(&event);
            }
            return true;
        };
    }
    // Null both when no child has the popup tag and when the child that has it is not a
    // TableWindow, so a null check covers either case.
    static TableWindow* popup(GameScene& table) {
        return dynamic_cast<TableWindow*>(table.getChildByTag(GameScene::kPopupTag));
    }
};

TEST_F(KeyShortcutsWindowTest, KeysOpenAndClosePopupsAndThePanelLikeTheButtons) {
    // Shared between the steps, which are separate closures that run after this statement: one
    // stores the settings popup here, later ones compare with it. After that first step the
    // pointer is only compared, not followed, since the popup may be gone by then.
    auto settings = std::make_shared<TableWindow*>(nullptr);
    // Each wait(12) lets a popup's fade end.
    play({
        [](GameScene& table) { return table.isAtRest(); },
        key(SDLK_F5, KMOD_NONE, true),
        wait(2),
        then([](GameScene& table) {
            EXPECT_EQ(popup(table), nullptr) << "a held key's repeat opened a popup";
            EXPECT_FALSE(table.isMenuUp());
        }),
        key(SDLK_F5),
        wait(12),
        then([settings](GameScene& table) {
            EXPECT_TRUE(table.isMenuUp()) << "the panel opens with its popup";
            *settings = popup(table);
            // ASSERT returns from this step's lambda only; it guards the dereference on the next
            // line.
            ASSERT_NE(*settings, nullptr);
            EXPECT_EQ((*settings)->getNumberOfRows(), 9);
        }),
        // Its key again keeps it, as its button does.
        key(SDLK_COMMA, KMOD_LCTRL),
        wait(12),
        then([settings](GameScene& table) { EXPECT_EQ(popup(table), *settings); }),
        // Another popup's key replaces it.
        key(SDLK_n, KMOD_RCTRL),
        wait(12),
        then([settings](GameScene& table) {
            TableWindow* newGame = popup(table);
            ASSERT_NE(newGame, nullptr);
            // The row count tells the popups apart: 9 for the settings, 2 for the new game.
            EXPECT_NE(newGame, *settings);
            EXPECT_EQ(newGame->getNumberOfRows(), 2);
        }),
        key(SDLK_F4),
        wait(12),
        then([](GameScene& table) {
            TableWindow* shown = popup(table);
            // Either no popup or one with another row count passes; only the two rows of the
            // new-game popup fail.
            EXPECT_TRUE(shown == nullptr || shown->getNumberOfRows() != 2)
                << "the new-game popup stays under the statistics key";
        }),
        key(SDLK_F2),
        wait(12),
        // Escape: first the popup, then the panel, then nothing.
        key(SDLK_ESCAPE),
        wait(12),
        then([](GameScene& table) {
            EXPECT_EQ(popup(table), nullptr);
            EXPECT_TRUE(table.isMenuUp());
        }),
        key(SDLK_ESCAPE),
        wait(12),
        then([](GameScene& table) { EXPECT_FALSE(table.isMenuUp()); }),
        key(SDLK_ESCAPE),
        wait(12),
        then([](GameScene& table) { EXPECT_FALSE(table.isMenuUp()); }),
    });
}

TEST_F(KeyShortcutsWindowTest, CtrlZUndoesTheLastMoveAndPlainZDoesNot) {
    // One draw makes the history 1. Z alone and Ctrl+Shift+Z must both leave it at 1, and Ctrl+Z
    // then brings it to 0. The wait for rest after the undo lets the card finish its way back
    // before the piles are checked.
    play({
        [](GameScene& table) { return table.isAtRest(); },
        then([](GameScene& table) { table.deckTapped(0); }),
        [](GameScene& table) { return table.isAtRest(); },
        then([](GameScene& table) { ASSERT_EQ(table.getHistoryCount(), 1); }),
        key(SDLK_z),
        wait(2),
        then([](GameScene& table) { EXPECT_EQ(table.getHistoryCount(), 1); }),
        key(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT),
        wait(2),
        then([](GameScene& table) { EXPECT_EQ(table.getHistoryCount(), 1); }),
        key(SDLK_z, KMOD_LCTRL),
        wait(2),
        [](GameScene& table) { return table.isAtRest(); },
        then([](GameScene& table) {
            EXPECT_EQ(table.getHistoryCount(), 0);
            // The drawn card has left the waste too, so the undo changed the table and not just
            // the count.
            EXPECT_EQ(table.getOpened().size(), 0u);
        }),
    });
}

// A plain TEST, not the fixture: the mappings are called directly and need no window.
TEST(KeyShortcutsTest, SdlKeysAndModifiersMapOntoTheEngine) {
    using Key = engine::EventKeyboard::KeyCode;
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_z), Key::KEY_Z);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_a), Key::KEY_A);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_F12), Key::KEY_F12);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_F2), Key::KEY_F2);
    // The back key of phones and keyboards counts as Escape.
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_AC_BACK), Key::KEY_ESCAPE);
    // A modifier pressed by itself is no key to the engine; it counts only through the modifier
    // mask.
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlKey(SDLK_LCTRL), Key::KEY_NONE);
    // Num Lock is dropped: were it kept, a shortcut that compares the whole mask would fail while
    // the lock is on. Left and right keys give the same engine bit.
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlModifiers(KMOD_RCTRL | KMOD_NUM),
              engine::EventKeyboard::kCtrl);
    EXPECT_EQ(desktop::KeyShortcuts::fromSdlModifiers(KMOD_LSHIFT | KMOD_RALT),
              engine::EventKeyboard::kShift | engine::EventKeyboard::kAlt);
}

} // namespace
