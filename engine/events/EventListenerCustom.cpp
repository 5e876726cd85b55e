#include "engine/events/EventListenerCustom.h"

namespace engine {

EventListenerCustom::EventListenerCustom(std::string eventName, Callback callback)
    : EventListener(Type::CUSTOM)
    , onCustomEvent(std::move(callback))
    , eventName(std::move(eventName)) {}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, Callback callback) {
    auto* listener = new EventListenerCustom(eventName, std::move(callback));
    listener->autorelease();
    return listener;
}

} // namespace engine
