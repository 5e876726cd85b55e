#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades the node to full opacity (255) from its opacity when the action starts.
class FadeIn : public FadeTo {
public:
    // Null (and a log line) for a negative or non-finite duration.
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    FadeTo* reverse() const override; // a FadeOut

private:
    explicit FadeIn(float duration)
        : FadeTo(duration, 255) {}
};

} // namespace engine
