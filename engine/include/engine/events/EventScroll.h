#pragma once

#include "engine/base/Geometry.h"
#include "engine/events/Event.h"

namespace engine {

// The mouse wheel (or a touchpad's scroll) turned while the pointer was over a point of the
// screen. Sent by the view to the event dispatcher; scroll listeners hear it front-most first,
// and the one that uses it stops its propagation.
class EventScroll : public Event {
public:
    // `location` in scene units, `locationInView` in screen pixels (origin top-left, y down);
    // the amounts in wheel notches (fractions from precise devices).
    EventScroll(Vec2 location, Vec2 locationInView, float scrollX, float scrollY)
        : Event(Type::SCROLL)
        , location(location)
        , locationInView(locationInView)
        , scrollX(scrollX)
        , scrollY(scrollY) {}

    Vec2 getLocation() const { return location; }
    Vec2 getLocationInView() const { return locationInView; }
    // Positive to the right.
    float getScrollX() const { return scrollX; }
    // Positive away from the user: the content above comes into sight.
    float getScrollY() const { return scrollY; }

private:
    Vec2 location;
    Vec2 locationInView;
    float scrollX = 0;
    float scrollY = 0;
};

} // namespace engine
