#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Waits for its duration and changes nothing; used to space the steps of a sequence.
class DelayTime : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;
    bool changesNothing() const override { return true; }

private:
    explicit DelayTime(float duration)
        : ActionInterval(duration) {}
};

} // namespace engine
