/*
 * Multiplies a node's scale by turning the factors into an end scale at the start and leaving the
 * stepping to ScaleTo.
 */
#include "engine/actions/ScaleBy.h"

#include "ActionSupport.h"

#include <new>

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    if (!detail::checkDuration("ScaleBy", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) ScaleBy(duration, factorX, factorY));
}

ScaleBy* ScaleBy::clone() const {
    return create(duration, factorX, factorY);
}

ScaleBy* ScaleBy::reverse() const {
    // A zero factor has no reciprocal, hence no opposite.
    if (factorX == 0 || factorY == 0) {
        return nullptr;
    }
    return create(duration, 1 / factorX, 1 / factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    // Must come first, as it reads startX and startY. From scale 2, factor 1.5 ends at 3.
    ScaleTo::startWithTarget(target);
    endX = startX * factorX;
    endY = startY * factorY;
}

} // namespace engine
