#pragma once

#include "engine/actions/ActionInterval.h"

#include <cstdint>

namespace engine {

// Changes the node's opacity from its value when the action starts to a fixed one, rounding each
// step to the nearest level and ending exactly on the target.
class FadeTo : public ActionInterval {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static FadeTo* create(float duration, std::uint8_t opacity);

    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, std::uint8_t opacity)
        : ActionInterval(duration)
        , end(opacity) {}

    std::uint8_t end = 255;
    std::uint8_t start = 255;
};

} // namespace engine
