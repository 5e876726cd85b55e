#include "engine/actions/MoveBy.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <new>

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    if (!detail::checkDuration("MoveBy", duration)) {
        return nullptr;
    }
    return detail::autoreleased(new (std::nothrow) MoveBy(duration, delta));
}

MoveBy* MoveBy::clone() const {
    return create(duration, delta);
}

MoveBy* MoveBy::reverse() const {
    return create(duration, -delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        start = target->getPosition();
    }
}

void MoveBy::update(float t) {
    if (target) {
        target->setPosition(t >= 1 ? start + delta : start + delta * t);
    }
}

} // namespace engine
