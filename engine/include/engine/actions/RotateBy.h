#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns the node by an angle in degrees (clockwise) from its rotation when the action starts.
class RotateBy : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static RotateBy* create(float duration, float degrees);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float degrees)
        : ActionInterval(duration)
        , degrees(degrees) {}

    float degrees = 0;
    float start = 0;
};

} // namespace engine
