/*
 * Plays one inner action a fixed number of times on a single timeline. Progress is turned back
 * into time, and update walks through the rounds that time covers, finishing, stopping and
 * restarting the inner action at each boundary. The round counter also tells stop whether the
 * inner action is still running.
 */
#include "engine/actions/Repeat.h"

#include "ActionSupport.h"

#include <algorithm>
#include <limits>
#include <new>

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!detail::checkAction("Repeat", action)) {
        return nullptr;
    }
    if (times == 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "Repeat: no rounds");
        return nullptr;
    }
    return createAutoreleased(new (std::nothrow) Repeat(action, times));
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(static_cast<float>(static_cast<double>(action->getDuration()) * times))
    , inner(action)
    , times(times) {
    inner->retain();
}

Repeat::~Repeat() {
    inner->release();
}

Repeat* Repeat::clone() const {
    return create(inner->clone(), times);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* opposite = inner->reverse();
    return opposite ? create(opposite, times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    round = 0;
    inner->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round update has already stopped the inner action.
    if (round < times) {
        inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double time =
        t >= 1 ? std::numeric_limits<double>::infinity() : static_cast<double>(t) * duration;
    const double length = inner->getDuration();
    const auto serial = getRunSerial();
    while (round < times) {
        // With rounds of length 2 and time 5, rounds 0 and 1 finish and round 2 gets local time 1,
        // so progress 0.5.
        const double local = time - length * round;
        if (local < length - kTimeEpsilon) {
            // A round may end up to kTimeEpsilon early, which leaves the next local time just
            // below 0; hence the clamp.
            inner->update(static_cast<float>(std::max(local, 0.0) / length));
            return;
        }
        inner->update(1);
        if (getRunSerial() != serial) {
            return; // the call stopped or restarted this repeat
        }
        inner->stop();
        if (++round < times) {
            inner->startWithTarget(target);
        }
    }
}

} // namespace engine
