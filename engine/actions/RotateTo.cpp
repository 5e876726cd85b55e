/*
 * Turns a node linearly from its rotation at the start to a fixed angle.
 */
#include "engine/actions/RotateTo.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <new>

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
    if (!detail::checkDuration("RotateTo", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) RotateTo(duration, degrees));
}

RotateTo* RotateTo::clone() const {
    return create(duration, end);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        start = target->getRotation();
    }
}

void RotateTo::update(float t) {
    if (target) {
        // The difference is used as it is, not wrapped to the shorter way: from 350 to 10, t 0.5
        // gives 180.
        target->setRotation(t >= 1 ? end : start + (end - start) * t);
    }
}

} // namespace engine
