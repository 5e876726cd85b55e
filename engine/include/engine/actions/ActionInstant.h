#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action that happens at one moment: its whole effect is update(1). Run on its own it acts in
// the first frame after it was run; inside a sequence, in the frame in which its time falls.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done; }

protected:
    ActionInstant()
        : FiniteTimeAction(0) {}

private:
    bool done = false;
};

} // namespace engine
