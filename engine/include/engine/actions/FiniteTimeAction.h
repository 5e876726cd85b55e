#pragma once

#include "engine/actions/Action.h"

namespace engine {

// An action with a known duration: the base of everything a sequence, a spawn or a repeat can
// hold. Instant actions have duration 0.
class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

    float getDuration() const { return duration; }
    // True for an action whose every step changes nothing (a delay).
    virtual bool changesNothing() const { return false; }

protected:
    explicit FiniteTimeAction(float duration)
        : duration(duration) {}

    float duration = 0;
};

} // namespace engine
