#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Starts at full speed and ends slowly: sin(t pi/2).
class EaseSineOut : public ActionEase {
public:
    // Null (and a log line) when the action is null.
    static EaseSineOut* create(ActionInterval* action);

    EaseSineOut* clone() const override;
    ActionEase* reverse() const override; // an EaseSineIn of the reversed action
    float ease(float t) const override;

private:
    explicit EaseSineOut(ActionInterval* action)
        : ActionEase(action) {}
};

} // namespace engine
