/*
 * Makes fades whose copy and opposite are rebuilt from the duration alone, the opposite being a
 * FadeIn; a refused duration yields null.
 */
#include "engine/actions/FadeOut.h"

#include "ActionSupport.h"
#include "engine/actions/FadeIn.h"

#include <new>

namespace engine {

FadeOut* FadeOut::create(float duration) {
    if (!detail::checkDuration("FadeOut", duration)) {
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) FadeOut(duration));
}

FadeOut* FadeOut::clone() const {
    return create(duration);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration);
}

} // namespace engine
