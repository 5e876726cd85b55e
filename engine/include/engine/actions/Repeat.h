#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an action a number of times in a row, restarting it for each round (a relative action
// such as a move by an offset goes on from where the last round ended); time past the end of a
// round counts for the next.
class Repeat : public ActionInterval {
public:
    // Null (and a log line) when the action is null or `times` is 0.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return inner; } // retained by this repeat

private:
    Repeat(FiniteTimeAction* action, unsigned times);

    FiniteTimeAction* inner = nullptr; // one reference
    unsigned times = 1;
    unsigned round = 0; // rounds completed
};

} // namespace engine
