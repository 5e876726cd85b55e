/*
 * Builds listeners that pair an event name with a callback and hands them out through
 * createAutoreleased.
 */
#include "engine/events/EventListenerCustom.h"

#include <new>

namespace engine {

EventListenerCustom::EventListenerCustom(std::string eventName, Callback callback)
    : EventListener(Type::CUSTOM)
    , onCustomEvent(std::move(callback))
    , eventName(std::move(eventName)) {}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, Callback callback) {
    // The nothrow form yields null when memory runs out, so createAutoreleased can receive null.
    return createAutoreleased(new (std::nothrow)
                                  EventListenerCustom(eventName, std::move(callback)));
}

} // namespace engine
