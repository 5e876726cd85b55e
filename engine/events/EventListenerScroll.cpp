/*
 * Creates scroll listeners around a callback, which is moved along into the constructor.
 */
#include "engine/events/EventListenerScroll.h"

#include <new>
#include <utility>

namespace engine {

EventListenerScroll* EventListenerScroll::create(Callback callback) {
    return createAutoreleased(new (std::nothrow) EventListenerScroll(std::move(callback)));
}

} // namespace engine
