/*
 * Tracks where a touch began, was last and is now, in scene and view coordinates.
 */
#include "engine/events/Touch.h"

namespace engine {

void Touch::setTouchInfo(int touchId, Vec2 sceneLocation, Vec2 viewLocation) {
    id = touchId;
    if (!started) {
        started = true;
        startLocation = previousLocation = sceneLocation;
        startLocationInView = previousLocationInView = viewLocation;
    } else {
        // Must precede the overwrite below: x at 10, then 15, leaves previous 10, current 15.
        previousLocation = location;
        previousLocationInView = locationInView;
    }
    location = sceneLocation;
    locationInView = viewLocation;
}

} // namespace engine
