#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

#include <vector>

namespace engine {

// Moves the node along a cardinal spline through a list of points: the curve passes through every
// point, reaching point i of n at progress i / (n - 1) (equal time per segment), and ends exactly
// on the last one. The tangent at a point is (1 - tension) / 2 times the chord between its
// neighbours (the end points count as their own outer neighbours): tension 0 gives a
// Catmull-Rom curve, tension 1 straight segments. The points are absolute; the node jumps to the
// first one when the path starts, so callers usually begin the list with the node's position.
class CardinalSplineTo : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration or an empty list of points.
    static CardinalSplineTo* create(float duration, const std::vector<Vec2>& points, float tension);

    CardinalSplineTo* clone() const override;
    // The same curve travelled backwards.
    CardinalSplineTo* reverse() const override;
    void update(float t) override;

    // The point of the curve at progress t in [0, 1].
    Vec2 pointAt(float t) const;
    const std::vector<Vec2>& getPoints() const { return points; }

private:
    CardinalSplineTo(float duration, std::vector<Vec2> points, float tension)
        : ActionInterval(duration)
        , points(std::move(points))
        , tension(tension) {}

    std::vector<Vec2> points;
    float tension = 0;
};

} // namespace engine
