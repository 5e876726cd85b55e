/*
 * Feeds a callback values that run evenly from one number to another over the duration.
 */
#include "engine/actions/ActionFloat.h"

#include "ActionSupport.h"

#include <new>

namespace engine {

ActionFloat* ActionFloat::create(float duration, float from, float to, Callback callback) {
    if (!detail::checkDuration("ActionFloat", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow)
                                  ActionFloat(duration, from, to, std::move(callback)));
}

ActionFloat* ActionFloat::clone() const {
    return create(duration, from, to, callback);
}

ActionFloat* ActionFloat::reverse() const {
    return create(duration, to, from, callback);
}

void ActionFloat::update(float t) {
    if (callback) {
        // The end passes `to` itself, which the sum could miss by rounding. From 10 to 20, t =
        // 0.25 gives 12.5.
        callback(t >= 1 ? to : from + (to - from) * t);
    }
}

} // namespace engine
