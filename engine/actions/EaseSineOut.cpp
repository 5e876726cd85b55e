/*
 * Starts an inner action fast and lets it settle slowly along a quarter of a sine wave.
 */
#include "engine/actions/EaseSineOut.h"

#include "ActionSupport.h"
#include "engine/actions/EaseSineIn.h"

#include <cmath>
#include <new>
#include <numbers>

namespace engine {
namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

} // namespace

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    if (!detail::checkAction("EaseSineOut", action)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) EaseSineOut(action));
}

EaseSineOut* EaseSineOut::clone() const {
    return create(inner->clone());
}

// Mirrored in time this curve is exactly that of EaseSineIn, which therefore wraps the reversed
// inner action.
ActionEase* EaseSineOut::reverse() const {
    ActionInterval* opposite = inner->reverse();
    return opposite ? EaseSineIn::create(opposite) : nullptr;
}

float EaseSineOut::ease(float t) const {
    // At t = 0.5 this is sin(45 degrees), about 0.71.
    return std::sin(t * kHalfPi);
}

} // namespace engine
