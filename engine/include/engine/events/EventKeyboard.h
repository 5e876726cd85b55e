#pragma once

#include "engine/events/Event.h"

namespace engine {

// A key of the host's keyboard went down or up. Sent by the view to the event dispatcher;
// keyboard listeners hear it in their order, and the one that uses it stops its propagation.
// Only the keys something of the program reacts to have a code; the host sends no others.
class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE,
        KEY_ESCAPE,
        KEY_BACKSPACE,
        KEY_ENTER,
        KEY_SPACE,
        KEY_COMMA,
        KEY_F1,
        KEY_F2,
        KEY_F3,
        KEY_F4,
        KEY_F5,
        KEY_F6,
        KEY_F7,
        KEY_F8,
        KEY_F9,
        KEY_F10,
        KEY_F11,
        KEY_F12,
        KEY_A,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
    };

    // Modifier keys held with the key; either key of a pair counts.
    static constexpr unsigned kShift = 1u << 0;
    static constexpr unsigned kCtrl = 1u << 1;
    static constexpr unsigned kAlt = 1u << 2;

    EventKeyboard(KeyCode keyCode, bool pressed, unsigned modifiers)
        : Event(Type::KEYBOARD)
        , keyCode(keyCode)
        , pressed(pressed)
        , modifiers(modifiers) {}

    KeyCode getKeyCode() const { return keyCode; }
    // True when the key went down, false when it came up.
    bool isPressed() const { return pressed; }
    unsigned getModifiers() const { return modifiers; }
    // Exactly these modifiers are held (of shift, control and alt).
    bool holds(unsigned wanted) const { return modifiers == wanted; }

private:
    KeyCode keyCode;
    bool pressed;
    unsigned modifiers;
};

} // namespace engine
