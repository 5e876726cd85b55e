/*
 * Pairs an event name, readable but without a setter, with a callback that can be replaced after
 * creation.
 */
#pragma once

#include "engine/events/EventListener.h"

#include <functional>
#include <string>

namespace engine {

class EventCustom;

// Hears the custom events of one name.
class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    // Autoreleased.
    static EventListenerCustom* create(const std::string& eventName, Callback callback);

    const std::string& getEventName() const { return eventName; }

    Callback onCustomEvent;

private:
    // Private, so code outside the class gets its listeners from `create`.
    EventListenerCustom(std::string eventName, Callback callback);

    std::string eventName;
};

} // namespace engine
