#pragma once

#include "engine/actions/ScaleTo.h"

namespace engine {

// Multiplies the node's scale, as it is when the action starts, by x and y factors.
class ScaleBy : public ScaleTo {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);

    ScaleBy* clone() const override;
    // Null when a factor is 0 (a scale to nothing cannot be undone).
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, float factorX, float factorY)
        : ScaleTo(duration, factorX, factorY)
        , factorX(factorX)
        , factorY(factorY) {}

    float factorX = 1;
    float factorY = 1;
};

} // namespace engine
