/*
 * Lets its duration pass without touching the target.
 */
#include "engine/actions/DelayTime.h"

#include "ActionSupport.h"

#include <new>

namespace engine {

DelayTime* DelayTime::create(float duration) {
    if (!detail::checkDuration("DelayTime", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) DelayTime(duration));
}

DelayTime* DelayTime::clone() const {
    return create(duration);
}

// Waiting is the same in both directions, so the reverse is simply another delay of equal length.
DelayTime* DelayTime::reverse() const {
    return create(duration);
}

void DelayTime::update(float) {}

} // namespace engine
