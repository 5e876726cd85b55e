/*
 * Creates one-by-one touch listeners and answers whether a listener currently holds a given touch.
 */
#include "engine/events/EventListenerTouchOneByOne.h"

#include <algorithm>
#include <new>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased(new (std::nothrow) EventListenerTouchOneByOne());
}

// Matches by object address, not by touch id; with no claimed touches the answer is false.
bool EventListenerTouchOneByOne::isClaimed(const Touch* touch) const {
    return std::any_of(claimedTouches.begin(), claimedTouches.end(),
                       [touch](const RefPtr<Touch>& claimed) { return claimed.get() == touch; });
}

} // namespace engine
