#pragma once

#include "engine/events/EventKeyboard.h"

class GameScene;

namespace desktop {

// The desktop player's keyboard: shortcuts onto the operations of the table's menu buttons.
//   Ctrl+Z          undo (button 6; closes an open popup first)
//   Ctrl+N, F2      the new-game popup
//   F4              the statistics popup
//   F5, Ctrl+,      the settings popup
//   Escape          closes the open popup, else the open panel; closes a covering ad
// A popup key opens the panel first when it is closed, as a player would before pressing the
// panel's button; pressing it again keeps the popup, as the button does.
class KeyShortcuts {
public:
    KeyShortcuts() = delete;

    // The lines `--help` lists.
    static const char* helpText();

    // The engine's code of an SDL key (an SDL_Keycode), KEY_NONE for keys without one.
    static engine::EventKeyboard::KeyCode fromSdlKey(int sdlKey);
    // EventKeyboard's modifier bits of SDL's modifier state (an SDL_Keymod).
    static unsigned fromSdlModifiers(unsigned sdlModifiers);

    // Registers the shortcuts' keyboard listener with the director's event dispatcher; once.
    static void install();

    // Performs the shortcut of a key that went down on `table`; false when the key is none.
    static bool apply(GameScene& table, engine::EventKeyboard::KeyCode key, unsigned modifiers);
};

} // namespace desktop
