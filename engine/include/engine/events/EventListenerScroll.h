#pragma once

#include "engine/events/EventListener.h"

#include <functional>

namespace engine {

class EventScroll;

// Hears the mouse wheel. Registered for a node, it hears wheel turns while the node is on stage,
// front-most node first, hidden ones included (the handler decides what it takes); a handler
// that uses the turn calls `stopPropagation` so that the nodes behind do not scroll too.
class EventListenerScroll : public EventListener {
public:
    using Callback = std::function<void(EventScroll*)>;

    // Autoreleased.
    static EventListenerScroll* create(Callback callback = {});

    Callback onScroll;

private:
    explicit EventListenerScroll(Callback callback)
        : EventListener(Type::SCROLL)
        , onScroll(std::move(callback)) {}
};

} // namespace engine
