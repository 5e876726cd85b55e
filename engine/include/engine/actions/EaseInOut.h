#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Accelerates over the first half and decelerates over the second with a power curve of the
// given rate: 0.5 (2t)^rate, then 1 - 0.5 (2 - 2t)^rate; halfway it is exactly halfway.
class EaseInOut : public ActionEase {
public:
    // Null (and a log line) when the action is null or the rate is not a positive number.
    static EaseInOut* create(ActionInterval* action, float rate);

    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;
    float ease(float t) const override;

    float getRate() const { return rate; }

private:
    EaseInOut(ActionInterval* action, float rate)
        : ActionEase(action)
        , rate(rate) {}

    float rate = 2;
};

} // namespace engine
