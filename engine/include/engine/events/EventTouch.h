#pragma once

#include "engine/events/Event.h"

#include <vector>

namespace engine {

class Touch;

// One step of one or more fingers: they went down, moved, lifted, or were taken away by the
// system. Sent by the view to the event dispatcher.
class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch()
        : Event(Type::TOUCH) {}

    EventCode getEventCode() const { return eventCode; }
    void setEventCode(EventCode code) { eventCode = code; }

    // Retained by the view that sent the event; not owned here.
    const std::vector<Touch*>& getTouches() const { return touches; }
    void setTouches(std::vector<Touch*> list) { touches = std::move(list); }

private:
    EventCode eventCode = EventCode::BEGAN;
    std::vector<Touch*> touches; // not owned
};

} // namespace engine
