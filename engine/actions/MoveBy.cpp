#include "engine/actions/MoveBy.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <cmath>
#include <new>

namespace engine {

namespace {

// Steps before the last are rounded to this grid. Sums of grid values stay exact in single
// precision for positions below 2^14 units, so the rounding of one move's steps cannot leak into
// the end point of another that runs alongside it.
constexpr double kStepGrid = 1024;

double onGrid(double value) {
    return std::nearbyint(value * kStepGrid) / kStepGrid;
}

} // namespace

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    if (!detail::checkDuration("MoveBy", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) MoveBy(duration, delta));
}

MoveBy* MoveBy::clone() const {
    return create(duration, delta);
}

MoveBy* MoveBy::reverse() const {
    return create(duration, -delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    movedX = 0;
    movedY = 0;
}

void MoveBy::update(float t) {
    if (!target) {
        return;
    }
    // The share of the offset due by now; all of it at the end.
    const double dueX = t >= 1 ? delta.x : onGrid(static_cast<double>(delta.x) * t);
    const double dueY = t >= 1 ? delta.y : onGrid(static_cast<double>(delta.y) * t);
    const Vec2 from = target->getPosition();
    const Vec2 to(static_cast<float>(from.x + (dueX - movedX)),
                  static_cast<float>(from.y + (dueY - movedY)));
    target->setPosition(to);
    // Counting the change as it landed (after rounding to single precision) lets the next step
    // make up for it, so the move's total is its offset.
    const Vec2& landed = target->getPosition();
    movedX += static_cast<double>(landed.x) - from.x;
    movedY += static_cast<double>(landed.y) - from.y;
}

} // namespace engine
