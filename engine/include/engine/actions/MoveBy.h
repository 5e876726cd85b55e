#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves the node by a fixed offset. Each step adds its share of the offset to wherever the node
// is at that moment, so moves running together on one node add up, and a node moved by other
// means meanwhile keeps that change. A move's total share is exactly its offset: its steps land on
// a fine grid (1/1024 of a unit), so moves of whole or grid-aligned offsets from grid-aligned
// places add without rounding, and its last step adds whatever is left.
class MoveBy : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static MoveBy* create(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveBy(float duration, const Vec2& delta)
        : ActionInterval(duration)
        , delta(delta) {}

    Vec2 delta;
    // What this move has added to the node so far, as the node's position actually changed.
    double movedX = 0;
    double movedY = 0;
};

} // namespace engine
