/*
 * Loops an inner action without end, driven by elapsed time rather than by progress. Each step
 * adds dt to the time in the current round, finishes as many rounds as that covers, and then shows
 * the position in the round that is left.
 */
#include "engine/actions/RepeatForever.h"

#include "ActionSupport.h"
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <new>

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!detail::checkAction("RepeatForever", action)) {
        return nullptr;
    }
    // The loop in step subtracts one length per round, so with a length of zero it would not come
    // to an end.
    if (action->getDuration() < kTimeEpsilon) {
        logPrint(LogPriority::Warn, kEngineLogTag, "RepeatForever: action without duration");
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) RepeatForever(action));
}

RepeatForever::RepeatForever(ActionInterval* action)
    : inner(action) {
    inner->retain();
}

RepeatForever::~RepeatForever() {
    inner->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(inner->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* opposite = inner->reverse();
    return opposite ? create(opposite) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    roundElapsed = 0;
    inner->startWithTarget(target);
}

void RepeatForever::stop() {
    inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    const double length = inner->getDuration();
    const auto serial = getRunSerial();
    roundElapsed += dt;
    // Overshoot carries into the next round: with length 1, 0.75 elapsed and dt 0.5, one round
    // completes and 0.25 remains.
    while (roundElapsed >= length - kTimeEpsilon) {
        inner->update(1);
        if (getRunSerial() != serial) {
            return; // the call stopped or restarted this action
        }
        inner->stop();
        roundElapsed -= length;
        inner->startWithTarget(target);
    }
    inner->update(static_cast<float>(std::max(roundElapsed, 0.0) / length));
}

} // namespace engine
