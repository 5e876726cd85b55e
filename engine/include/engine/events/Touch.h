#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// One finger on the screen, from the moment it goes down until it lifts. The view keeps one Touch
// per finger and updates it in place, so listeners can hold on to it across began, moved and
// ended. Locations come in two spaces: scene units (y up, through the design resolution) and view
// pixels as the host reported them (origin top-left, y down).
class Touch : public Ref {
public:
    Touch() = default;

    // A small number that tells the fingers held at one time apart; reused after a finger lifts.
    int getID() const { return id; }

    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
    // The movement since the previous event, in scene units.
    Vec2 getDelta() const { return location - previousLocation; }

    Vec2 getLocationInView() const { return locationInView; }
    Vec2 getPreviousLocationInView() const { return previousLocationInView; }
    Vec2 getStartLocationInView() const { return startLocationInView; }

    // The first call sets the start, previous and current locations alike; later calls move the
    // current location to previous.
    void setTouchInfo(int touchId, Vec2 sceneLocation, Vec2 viewLocation);

private:
    int id = 0;
    bool started = false;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
    Vec2 locationInView;
    Vec2 previousLocationInView;
    Vec2 startLocationInView;
};

} // namespace engine
