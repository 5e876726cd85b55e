#include "engine/actions/ActionInterval.h"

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
    if (isDone()) {
        update(1);
        return;
    }
    update(elapsed > 0 ? static_cast<float>(elapsed / duration) : 0.0f);
}

bool ActionInterval::isDone() const {
    return elapsed >= duration - kTimeEpsilon;
}

} // namespace engine
