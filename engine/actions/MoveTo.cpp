/*
 * Moves a node in a straight line from where it stands at the start to a fixed point.
 */
#include "engine/actions/MoveTo.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <new>

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    if (!detail::checkDuration("MoveTo", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) MoveTo(duration, position));
}

MoveTo* MoveTo::clone() const {
    return create(duration, end);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        start = target->getPosition();
    }
}

void MoveTo::update(float t) {
    if (target) {
        // The end point is assigned as given, so rounding in the interpolation cannot leave the
        // node beside it.
        target->setPosition(t >= 1 ? end : start + (end - start) * t);
    }
}

} // namespace engine
