/*
 * Turns a node by a relative angle, counted from the rotation it has when the action starts.
 */
#include "engine/actions/RotateBy.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <new>

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    if (!detail::checkDuration("RotateBy", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) RotateBy(duration, degrees));
}

RotateBy* RotateBy::clone() const {
    return create(duration, degrees);
}

RotateBy* RotateBy::reverse() const {
    return create(duration, -degrees);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        start = target->getRotation();
    }
}

void RotateBy::update(float t) {
    if (target) {
        // Computed from the stored start rather than added step by step, so rounding does not pile
        // up. From 30 by 90, t 0.5 gives 75.
        target->setRotation(start + degrees * (t >= 1 ? 1 : t));
    }
}

} // namespace engine
