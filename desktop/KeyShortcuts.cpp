/*
 * Turns key presses into the operations of the table's menu buttons. SDL's key codes and modifier
 * bits are first translated into the engine's own; the listener that install registers then looks
 * at each press, gives a covering ad precedence over the table, and hands the rest to apply, which
 * calls GameScene with a button id. An event is stopped only when its key did something, so unused
 * keys travel on.
 */
#include "desktop/KeyShortcuts.h"

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "firebase/desktop.h"
#include "game/GameScene.h"

#include <SDL.h>

namespace desktop {

namespace {

using Key = engine::EventKeyboard::KeyCode;
constexpr unsigned kNone = 0;
constexpr unsigned kCtrl = engine::EventKeyboard::kCtrl;

// The button ids of the table's menu bar.
constexpr int kMenuButton = 1;
constexpr int kNewGameButton = 2;
constexpr int kStatisticsButton = 4;
constexpr int kSettingsButton = 5;
constexpr int kUndoButton = 6;

// Heard after every node's listener, so that a node that wants a key could take it first.
constexpr int kListenerPriority = 1;

// The menu button is a toggle: apply uses the same id to close a raised panel on Escape. Pressing
// it without the isMenuUp test would therefore close an open panel just before its button is used.
void openPopup(GameScene& table, int button) {
    if (!table.isMenuUp()) {
        table.handleMenuItem(kMenuButton);
    }
    table.handleMenuItem(button);
}

} // namespace

const char* KeyShortcuts::helpText() {
    return "Keys in the window:\n"
           "  Ctrl+Z                       undo the last move\n"
           "  Ctrl+N, F2                   new game\n"
           "  F4                           statistics\n"
           "  F5, Ctrl+,                   settings\n"
           "  Escape                       close the open window, else the menu panel\n";
}

// Letters and function keys are mapped by their distance from the first of the run, so the
// engine's KEY_A and KEY_F1 runs must be consecutive as SDL's are: SDLK_c lies 2 after SDLK_a and
// gives KEY_A + 2.
engine::EventKeyboard::KeyCode KeyShortcuts::fromSdlKey(int sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::KEY_A) + (sdlKey - SDLK_a));
    }
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::KEY_F1) + (sdlKey - SDLK_F1));
    }
    switch (sdlKey) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Key::KEY_ESCAPE;
    case SDLK_BACKSPACE:
        return Key::KEY_BACKSPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::KEY_ENTER;
    case SDLK_SPACE:
        return Key::KEY_SPACE;
    case SDLK_COMMA:
        return Key::KEY_COMMA;
    default:
        return Key::KEY_NONE;
    }
}

// SDL's masks cover the left and the right key, so either one sets the single engine bit. Num Lock
// and Caps Lock are dropped, which lets apply's exact comparisons match while a lock is on.
unsigned KeyShortcuts::fromSdlModifiers(unsigned sdlModifiers) {
    unsigned modifiers = 0;
    if ((sdlModifiers & KMOD_SHIFT) != 0) {
        modifiers |= engine::EventKeyboard::kShift;
    }
    if ((sdlModifiers & KMOD_CTRL) != 0) {
        modifiers |= engine::EventKeyboard::kCtrl;
    }
    if ((sdlModifiers & KMOD_ALT) != 0) {
        modifiers |= engine::EventKeyboard::kAlt;
    }
    return modifiers;
}

void KeyShortcuts::install() {
    // Kept so that a second host of the same process (the tests) does not add a second one
    // while the first is still registered.
    static engine::RefPtr<engine::EventListenerKeyboard> listener;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr || (listener && listener->isRegistered())) {
        return;
    }
    listener = engine::EventListenerKeyboard::create();
    if (!listener) {
        return;
    }
    listener->onKeyPressed = [](Key key, engine::EventKeyboard* event) {
        // The ad's own window takes the keys while it covers the table; Escape closes it.
        if (firebase::desktop::isAdCoveringScreen()) {
            if (key == Key::KEY_ESCAPE && event->holds(kNone)) {
                firebase::desktop::dismissAd();
                event->stopPropagation();
            }
            // Returning here keeps the other keys from the table's shortcuts: Ctrl+Z under an ad
            // undoes nothing.
            return;
        }
        // Looked up at each press, so the static listener holds no pointer to a scene.
        GameScene* table = GameScene::running();
        if (table != nullptr && apply(*table, key, event->getModifiers())) {
            event->stopPropagation();
        }
    };
    dispatcher->addEventListenerWithFixedPriority(listener.get(), kListenerPriority);
}

// Modifiers are compared as a whole, not bit by bit: Ctrl+Shift+Z is no undo and returns false.
bool KeyShortcuts::apply(GameScene& table, Key key, unsigned modifiers) {
    if (key == Key::KEY_Z && modifiers == kCtrl) {
        table.handleMenuItem(kUndoButton);
    } else if ((key == Key::KEY_N && modifiers == kCtrl) || (key == Key::KEY_F2 && !modifiers)) {
        openPopup(table, kNewGameButton);
    } else if (key == Key::KEY_F4 && modifiers == kNone) {
        openPopup(table, kStatisticsButton);
    } else if ((key == Key::KEY_F5 && modifiers == kNone) ||
               (key == Key::KEY_COMMA && modifiers == kCtrl)) {
        openPopup(table, kSettingsButton);
    } else if (key == Key::KEY_ESCAPE && modifiers == kNone) {
        if (table.getChildByTag(GameScene::kPopupTag) != nullptr) {
            table.closeMenuDisplay();
        } else if (table.isMenuUp()) {
            table.handleMenuItem(kMenuButton);
        } else {
            // With nothing to close, Escape counts as unused and the listener lets the event go
            // on.
            return false;
        }
    } else {
        return false;
    }
    return true;
}

} // namespace desktop
