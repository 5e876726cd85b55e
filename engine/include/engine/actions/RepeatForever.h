#pragma once

#include "engine/actions/Action.h"

namespace engine {

class ActionInterval;

// Runs an action again and again until it is stopped, restarting it for each round; time past the
// end of a round counts for the next, so rounds never drift. It never ends by itself and, having
// no duration, cannot be part of a sequence, a spawn or a repeat.
class RepeatForever : public Action {
public:
    // Null (and a log line) when the action is null or shorter than Action::kTimeEpsilon (it would
    // have to run endlessly within one frame).
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    ActionInterval* getInnerAction() const { return inner; } // retained by this action

private:
    explicit RepeatForever(ActionInterval* action);

    ActionInterval* inner = nullptr; // one reference
    double roundElapsed = 0;
};

} // namespace engine
