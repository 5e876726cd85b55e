/*
 * Gives an action its neutral defaults: it changes nothing, is done at once and has no reverse.
 */
#include "engine/actions/Action.h"

namespace engine {

Action::~Action() = default;

Action* Action::reverse() const {
    return nullptr;
}

void Action::startWithTarget(Node* target) {
    this->target = target;
    originalTarget = target;
    ++runSerial;
}

void Action::stop() {
    // The original target stays set, because ActionManager::removeAction finds the action's list
    // by it.
    target = nullptr;
    ++runSerial;
}

void Action::step(float) {}

void Action::update(float) {}

bool Action::isDone() const {
    return true;
}

} // namespace engine
