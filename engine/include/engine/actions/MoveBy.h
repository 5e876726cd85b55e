#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves the node by a fixed offset from where it is when the move starts.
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
    Vec2 start;
};

} // namespace engine
