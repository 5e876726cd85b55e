#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Scales the node from its scale when the action starts to fixed x and y factors.
class ScaleTo : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY)
        : ActionInterval(duration)
        , endX(scaleX)
        , endY(scaleY) {}

    float startX = 1;
    float startY = 1;
    float endX = 1;
    float endY = 1;
};

} // namespace engine
