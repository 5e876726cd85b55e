/*
 * Creates fade-ins from a checked duration and pairs each with a fade-out of equal length as its
 * reverse.
 */
#include "engine/actions/FadeIn.h"

#include "ActionSupport.h"
#include "engine/actions/FadeOut.h"

#include <new>

namespace engine {

FadeIn* FadeIn::create(float duration) {
    if (!detail::checkDuration("FadeIn", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) FadeIn(duration));
}

FadeIn* FadeIn::clone() const {
    return create(duration);
}

// The return type is FadeTo because the reverse is a FadeOut, not another FadeIn.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration);
}

} // namespace engine
