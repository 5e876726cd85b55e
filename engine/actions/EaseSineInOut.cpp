/*
 * Starts and ends an inner action slowly, fastest in the middle, along half a cosine wave.
 */
#include "engine/actions/EaseSineInOut.h"

#include "ActionSupport.h"

#include <cmath>
#include <new>
#include <numbers>

namespace engine {
namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

} // namespace

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    if (!detail::checkAction("EaseSineInOut", action)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) EaseSineInOut(action));
}

EaseSineInOut* EaseSineInOut::clone() const {
    return create(inner->clone());
}

// The curve is symmetric about its middle, so the reversed inner action takes the same ease.
ActionEase* EaseSineInOut::reverse() const {
    ActionInterval* opposite = inner->reverse();
    return opposite ? EaseSineInOut::create(opposite) : nullptr;
}

float EaseSineInOut::ease(float t) const {
    // The angle runs from 0 to pi: t = 0.25 gives about 0.15, t = 0.5 gives 0.5.
    return 0.5f * (1.0f - std::cos(t * 2 * kHalfPi));
}

} // namespace engine
