/*
 * Creates keyboard listeners from no arguments; a failed allocation reaches createAutoreleased as
 * null.
 */
#include "engine/events/EventListenerKeyboard.h"

#include <new>

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAutoreleased(new (std::nothrow) EventListenerKeyboard());
}

} // namespace engine
