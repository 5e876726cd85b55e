/*
 * Does its whole work in a single update(1) at the first step, whatever time has passed.
 */
#include "engine/actions/ActionInstant.h"

namespace engine {

ActionInstant* ActionInstant::reverse() const {
    return nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done = false;
}

void ActionInstant::step(float) {
    done = true;
    update(1);
}

} // namespace engine
