/*
 * Bends an inner action's time by a power curve mirrored about the middle: a rate above 1 starts
 * and ends slowly, a rate of 1 changes nothing.
 */
#include "engine/actions/EaseInOut.h"

#include "ActionSupport.h"

#include <cmath>
#include <new>

namespace engine {

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    if (!detail::checkAction("EaseInOut", action)) {
        return nullptr;
    }
    if (!(std::isfinite(rate) && rate > 0)) {
        logPrint(LogPriority::Warn, kEngineLogTag, "EaseInOut: invalid rate %g",
                 static_cast<double>(rate));
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) EaseInOut(action, rate));
}

EaseInOut* EaseInOut::clone() const {
    return create(inner->clone(), rate);
}

EaseInOut* EaseInOut::reverse() const {
    ActionInterval* opposite = inner->reverse();
    // Checked here so that an inner action without a reverse gives null without create's warning.
    return opposite ? create(opposite, rate) : nullptr;
}

float EaseInOut::ease(float t) const {
    // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    const float doubled = t * 2;
    if (doubled < 1) {
        return 0.5f * std::pow(doubled, rate);
    }
    return 1.0f - 0.5f * std::pow(2.0f - doubled, rate);
}

} // namespace engine
