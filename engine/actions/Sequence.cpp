/*
 * Runs actions one after another on one timeline. The constructor lays out the start times; update
 * turns progress back into time, finishes the actions that time has passed and steps the one it
 * lands in. The place reached is kept in current and currentStarted, which stop and getQuietTime
 * also rely on.
 */
#include "engine/actions/Sequence.h"

#include "ActionSupport.h"

#include <algorithm>
#include <limits>
#include <new>

namespace engine {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        logPrint(LogPriority::Warn, kEngineLogTag, "Sequence: no actions");
        return nullptr;
    }
    double total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!detail::checkAction("Sequence", action)) {
            return nullptr;
        }
        total += action->getDuration();
    }
    return createAutoreleased(new (std::nothrow) Sequence(actions, static_cast<float>(total)));
}

Sequence::Sequence(std::vector<FiniteTimeAction*> actions, float duration)
    : ActionInterval(duration)
    , actions(std::move(actions)) {
    double start = 0;
    // The member is meant here: the parameter of the same name has already been moved from.
    for (FiniteTimeAction* action : this->actions) {
        action->retain();
        starts.push_back(start);
        start += action->getDuration();
    }
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : actions) {
        action->release();
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const FiniteTimeAction* action : actions) {
        copies.push_back(action->clone());
    }
    return create(copies);
}

// Goes from last to first and reverses each action; a single one without an opposite makes the
// whole result null.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        FiniteTimeAction* action = (*it)->reverse();
        if (!action) {
            return nullptr;
        }
        reversed.push_back(action);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current = 0;
    currentStarted = false;
    // The first action starts with the sequence, so a leading move reads its start position now.
    actions.front()->startWithTarget(target);
    currentStarted = true;
}

void Sequence::stop() {
    // Only a started action is stopped, and once current has passed the last one there is none
    // left.
    if (current < actions.size() && currentStarted) {
        actions[current]->stop();
    }
    ActionInterval::stop();
}

// Tells how long the current action will go on changing nothing. Later actions are not looked at,
// so the answer covers this one alone: started at 1 with length 2, at 1.5 elapsed it gives 1.5.
double Sequence::getQuietTime() const {
    if (current >= actions.size() || !actions[current]->changesNothing()) {
        return 0;
    }
    return std::max(0.0, starts[current] + actions[current]->getDuration() - getElapsed());
}

void Sequence::update(float t) {
    // At the end every remaining action completes, whatever rounding left of the sum.
    const double time =
        t >= 1 ? std::numeric_limits<double>::infinity() : static_cast<double>(t) * duration;
    const auto serial = getRunSerial();
    while (current < actions.size()) {
        FiniteTimeAction* action = actions[current];
        if (!currentStarted) {
            action->startWithTarget(target);
            currentStarted = true;
        }
        const double local = time - starts[current];
        const double length = action->getDuration();
        // With lengths 1 and 2, t 0.5 is time 1.5: the first action completes and the second gets
        // 0.5 / 2 = 0.25.
        if (local < length - kTimeEpsilon) {
            action->update(static_cast<float>(std::max(local, 0.0) / length));
            return;
        }
        // Here current still names this action, so a stop of the sequence made from inside the
        // call reaches it.
        action->update(1);
        if (getRunSerial() != serial) {
            return; // the call stopped or restarted this sequence
        }
        action->stop();
        ++current;
        currentStarted = false;
    }
}

} // namespace engine
