#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Starts and ends slowly: (1 - cos(t pi)) / 2; halfway it is exactly halfway.
class EaseSineInOut : public ActionEase {
public:
    // Null (and a log line) when the action is null.
    static EaseSineInOut* create(ActionInterval* action);

    EaseSineInOut* clone() const override;
    ActionEase* reverse() const override; // an EaseSineInOut of the reversed action
    float ease(float t) const override;

private:
    explicit EaseSineInOut(ActionInterval* action)
        : ActionEase(action) {}
};

} // namespace engine
