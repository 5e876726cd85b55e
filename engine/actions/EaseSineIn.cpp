/*
 * Starts an inner action slowly and lets it gather speed along a quarter of a cosine wave.
 */
#include "engine/actions/EaseSineIn.h"

#include "ActionSupport.h"
#include "engine/actions/EaseSineOut.h"

#include <cmath>
#include <new>
#include <numbers>

namespace engine {
namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

} // namespace

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    if (!detail::checkAction("EaseSineIn", action)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) EaseSineIn(action));
}

EaseSineIn* EaseSineIn::clone() const {
    return create(inner->clone());
}

// Backwards, a slow start is a slow end, so the reversed inner action gets the opposite ease.
ActionEase* EaseSineIn::reverse() const {
    ActionInterval* opposite = inner->reverse();
    return opposite ? EaseSineOut::create(opposite) : nullptr;
}

float EaseSineIn::ease(float t) const {
    // At t = 0.5 this is 1 - cos(45 degrees), about 0.29.
    return 1.0f - std::cos(t * kHalfPi);
}

} // namespace engine
