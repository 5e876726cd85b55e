#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns the node from its rotation when the action starts to a fixed angle in degrees, linearly
// and without wrapping (from 0 to 270 it turns 270 degrees clockwise, not 90 back).
class RotateTo : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static RotateTo* create(float duration, float degrees);

    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees)
        : ActionInterval(duration)
        , end(degrees) {}

    float end = 0;
    float start = 0;
};

} // namespace engine
