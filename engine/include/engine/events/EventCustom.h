#pragma once

#include "engine/events/Event.h"

#include <string>

namespace engine {

// An event known by its name only; listeners registered for that name hear it.
class EventCustom : public Event {
public:
    explicit EventCustom(std::string eventName)
        : Event(Type::CUSTOM)
        , eventName(std::move(eventName)) {}

    const std::string& getEventName() const { return eventName; }

    // Whatever the sender attached; its lifetime is the sender's business. Not owned.
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }

private:
    std::string eventName;
    void* userData = nullptr; // not owned
};

} // namespace engine
