/*
 * Fades a node from the opacity it has when the action starts to a fixed end value.
 */
#include "engine/actions/FadeTo.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <cmath>
#include <new>

namespace engine {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    if (!detail::checkDuration("FadeTo", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) FadeTo(duration, opacity));
}

FadeTo* FadeTo::clone() const {
    return create(duration, end);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        start = target->getOpacity();
    }
}

void FadeTo::update(float t) {
    if (!target) {
        return;
    }
    // The end is set as given, with no interpolation or rounding.
    if (t >= 1) {
        target->setOpacity(end);
        return;
    }
    // A negative t counts as 0. From 200 to 100, t 0.25 gives 175.
    const float value = start + (static_cast<float>(end) - start) * (t > 0 ? t : 0);
    target->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

} // namespace engine
