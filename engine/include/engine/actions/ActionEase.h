#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an inner action over the same duration with its progress reshaped by an easing curve.
// Every curve here maps 0 to 0 and 1 to 1 exactly, so the inner action starts and ends as it
// would on its own.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    ActionEase* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // The curve: eased progress for linear progress t in [0, 1].
    virtual float ease(float t) const = 0;

    ActionInterval* getInnerAction() const { return inner; } // retained by this action

protected:
    explicit ActionEase(ActionInterval* action);

    ActionInterval* inner = nullptr; // one reference
};

} // namespace engine
