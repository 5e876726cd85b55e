#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades the node to full transparency (0) from its opacity when the action starts.
class FadeOut : public FadeTo {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    FadeTo* reverse() const override; // a FadeIn

private:
    explicit FadeOut(float duration)
        : FadeTo(duration, 0) {}
};

} // namespace engine
