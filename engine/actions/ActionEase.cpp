/*
 * Runs an inner interval action on bent time: the wrapper keeps the clock and hands each eased
 * fraction on.
 */
#include "engine/actions/ActionEase.h"

namespace engine {

ActionEase::ActionEase(ActionInterval* action)
    : ActionInterval(action->getDuration())
    , inner(action) {
    inner->retain();
}

ActionEase::~ActionEase() {
    inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner->startWithTarget(target);
}

void ActionEase::stop() {
    inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Both ends bypass the curve, so the inner action gets exactly 0 and 1 however ease() rounds.
    inner->update(t <= 0 ? 0.0f : (t >= 1 ? 1.0f : ease(t)));
}

} // namespace engine
