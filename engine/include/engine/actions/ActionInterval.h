#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action that runs over its duration. Run on its own, it accumulates the frame times (in
// double precision) and applies update(elapsed / duration); inside a composite, the composite
// drives update(t) from its own timeline. See Action.h for the timing rule.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // True once the elapsed time is within Action::kTimeEpsilon of the duration.
    bool isDone() const override;
    // The rest of the duration for an action that changes nothing, else 0.
    double getQuietTime() const override;

    double getElapsed() const { return elapsed; }

protected:
    explicit ActionInterval(float duration)
        : FiniteTimeAction(duration) {}

private:
    double elapsed = 0;
};

} // namespace engine
