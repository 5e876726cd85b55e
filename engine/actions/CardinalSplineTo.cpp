/*
 * Moves its target along a smooth curve through a list of points. On each update pointAt works out
 * the position for the time fraction, which is set outright, so where the node stood before has no
 * effect. pointAt relies on create having refused an empty list.
 */
#include "engine/actions/CardinalSplineTo.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

CardinalSplineTo* CardinalSplineTo::create(float duration, const std::vector<Vec2>& points,
                                           float tension) {
    if (!detail::checkDuration("CardinalSplineTo", duration)) {
        return nullptr;
    }
    if (points.empty()) {
        logPrint(LogPriority::Warn, kEngineLogTag, "CardinalSplineTo: no points");
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) CardinalSplineTo(duration, points, tension));
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    return create(duration, points, tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    return create(duration, std::vector<Vec2>(points.rbegin(), points.rend()), tension);
}

Vec2 CardinalSplineTo::pointAt(float t) const {
    const std::size_t last = points.size() - 1;
    if (last == 0 || t <= 0) {
        return points.front();
    }
    if (t >= 1) {
        return points.back();
    }
    // Every segment gets an equal share of the time, whatever its length. With 5 points, t = 0.625
    // gives position 2.5: segment 2, u = 0.5. The min keeps segment + 1 in the list if a t just
    // below 1 rounds up to `last`.
    const float position = t * static_cast<float>(last);
    const std::size_t segment = std::min(static_cast<std::size_t>(position), last - 1);
    const float u = position - static_cast<float>(segment);

    // At either end of the list the end point stands in for the neighbour it lacks.
    const Vec2& before = points[segment == 0 ? 0 : segment - 1];
    const Vec2& from = points[segment];
    const Vec2& to = points[segment + 1];
    const Vec2& after = points[std::min(segment + 2, last)];

    // Cubic Hermite segment from `from` to `to` with cardinal tangents.
    const float s = (1 - tension) / 2;
    // Tension 0 takes half the distance between the neighbours; tension 1 leaves no tangent, which
    // makes the segments straight.
    const Vec2 tangentFrom = (to - before) * s;
    const Vec2 tangentTo = (after - from) * s;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1;
    const float h10 = u3 - 2 * u2 + u;
    const float h01 = -2 * u3 + 3 * u2;
    const float h11 = u3 - u2;
    return from * h00 + tangentFrom * h10 + to * h01 + tangentTo * h11;
}

void CardinalSplineTo::update(float t) {
    if (target) {
        target->setPosition(pointAt(t));
    }
}

} // namespace engine
