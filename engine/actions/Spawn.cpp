/*
 * Runs actions side by side for as long as the longest one lasts. Each update works out the
 * progress of every unfinished action from the shared time and its own length, and stops it when
 * it reaches its end. The finished flags keep a shorter action from being stepped or stopped again
 * while longer ones go on.
 */
#include "engine/actions/Spawn.h"

#include "ActionSupport.h"

#include <algorithm>
#include <limits>
#include <new>

namespace engine {

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        logPrint(LogPriority::Warn, kEngineLogTag, "Spawn: no actions");
        return nullptr;
    }
    float longest = 0;
    for (FiniteTimeAction* action : actions) {
        if (!detail::checkAction("Spawn", action)) {
            return nullptr;
        }
        longest = std::max(longest, action->getDuration());
    }
    return createAutoreleased(new (std::nothrow) Spawn(actions, longest));
}

// The size of finished comes from the member, since the parameter has been moved from; this needs
// actions to be declared before finished in the class.
Spawn::Spawn(std::vector<FiniteTimeAction*> actions, float duration)
    : ActionInterval(duration)
    , actions(std::move(actions))
    , finished(this->actions.size()) {
    for (FiniteTimeAction* action : this->actions) {
        action->retain();
    }
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : actions) {
        action->release();
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const FiniteTimeAction* action : actions) {
        copies.push_back(action->clone());
    }
    return create(copies);
}

// Actions are reversed one by one and all still begin together, so a shorter one is not shifted to
// the end of the run.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const FiniteTimeAction* action : actions) {
        FiniteTimeAction* opposite = action->reverse();
        if (!opposite) {
            return nullptr;
        }
        reversed.push_back(opposite);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        actions[i]->startWithTarget(target);
        finished[i] = false;
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (!finished[i]) {
            // Marked before the call, so a nested stop of this spawn does not stop the same action
            // twice.
            finished[i] = true;
            actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // Infinity ends whatever is still running, so rounding of t * duration cannot leave an action
    // unfinished.
    const double time =
        t >= 1 ? std::numeric_limits<double>::infinity() : static_cast<double>(t) * duration;
    const auto serial = getRunSerial();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (finished[i]) {
            continue;
        }
        FiniteTimeAction* action = actions[i];
        const double length = action->getDuration();
        // With lengths 1 and 4, t 0.5 is time 2: the first action gets 1 and ends, the second gets
        // 0.5. A zero-length action ends at once, which keeps it away from the division.
        const bool ends = time >= length - kTimeEpsilon;
        action->update(ends ? 1.0f : static_cast<float>(time / length));
        if (getRunSerial() != serial) {
            return; // the call stopped or restarted this spawn
        }
        if (ends) {
            finished[i] = true;
            action->stop();
        }
    }
}

} // namespace engine
