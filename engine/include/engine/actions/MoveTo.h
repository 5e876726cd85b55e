#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves the node in a straight line from where it is when the move starts to a fixed point,
// arriving exactly on it.
class MoveTo : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo(float duration, const Vec2& position)
        : ActionInterval(duration)
        , end(position) {}

    Vec2 end;
    Vec2 start;
};

} // namespace engine
