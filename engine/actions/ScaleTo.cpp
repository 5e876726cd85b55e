/*
 * Scales a node on both axes from its scale at the start to a fixed end pair. ScaleBy builds on it
 * and fills in the end after this class has read the start.
 */
#include "engine/actions/ScaleTo.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <new>

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    if (!detail::checkDuration("ScaleTo", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) ScaleTo(duration, scaleX, scaleY));
}

ScaleTo* ScaleTo::clone() const {
    return create(duration, endX, endY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        startX = target->getScaleX();
        startY = target->getScaleY();
    }
}

void ScaleTo::update(float t) {
    if (!target) {
        return;
    }
    if (t >= 1) {
        target->setScale(endX, endY);
        return;
    }
    // From 1 to 3, t 0.25 gives 1.5; the branch above sets the end without this rounding.
    target->setScale(startX + (endX - startX) * t, startY + (endY - startY) * t);
}

} // namespace engine
