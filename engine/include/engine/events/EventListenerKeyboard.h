#pragma once

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

#include <functional>

namespace engine {

// Hears the keyboard. Keys have no place on the screen: a listener registered for a node hears
// them while the node is on stage, front-most node first, and one with a fixed priority in its
// priority's order. A handler that uses the key calls `stopPropagation`.
class EventListenerKeyboard : public EventListener {
public:
    using Callback = std::function<void(EventKeyboard::KeyCode, EventKeyboard*)>;

    // Autoreleased.
    static EventListenerKeyboard* create();

    Callback onKeyPressed;
    Callback onKeyReleased;

private:
    EventListenerKeyboard()
        : EventListener(Type::KEYBOARD) {}
};

} // namespace engine
