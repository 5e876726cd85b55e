/*
 * Turns the seconds elapsed since the start into a fraction of the duration for update, which
 * finishes on exactly 1.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

namespace engine {

ActionInterval* ActionInterval::reverse() const {
    return nullptr;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed = 0;
}

void ActionInterval::step(float dt) {
    elapsed += dt;
    // Catches a zero duration as well, so the division below never has 0 under it.
    if (isDone()) {
        update(1);
        return;
    }
    update(elapsed > 0 ? static_cast<float>(elapsed / duration) : 0.0f);
}

double ActionInterval::getQuietTime() const {
    return changesNothing() ? std::max(0.0, duration - elapsed) : 0.0;
}

bool ActionInterval::isDone() const {
    return elapsed >= duration - kTimeEpsilon;
}

} // namespace engine
