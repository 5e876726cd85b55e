#pragma once

#include "engine/base/Ref.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

#include <functional>
#include <vector>

namespace engine {

class Event;

// Hears touches one finger at a time. `onTouchBegan` decides whether the listener claims the
// finger; only a claimed finger's moves, end and cancel come back to it. A swallowing listener's
// claim keeps the finger from every listener after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    // Autoreleased.
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { swallowTouches = swallow; }
    bool isSwallowTouches() const { return swallowTouches; }

    // True while `touch` is claimed by this listener.
    bool isClaimed(const Touch* touch) const;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;

    EventListenerTouchOneByOne()
        : EventListener(Type::TOUCH_ONE_BY_ONE) {}

    bool swallowTouches = false;
    std::vector<RefPtr<Touch>> claimedTouches; // retained until the finger lifts
};

} // namespace engine
