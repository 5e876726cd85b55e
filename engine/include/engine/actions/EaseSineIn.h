#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Starts slowly and ends at full speed: 1 - cos(t pi/2).
class EaseSineIn : public ActionEase {
public:
    // Null (and a log line) when the action is null.
    static EaseSineIn* create(ActionInterval* action);

    EaseSineIn* clone() const override;
    ActionEase* reverse() const override; // an EaseSineOut of the reversed action
    float ease(float t) const override;

private:
    explicit EaseSineIn(ActionInterval* action)
        : ActionEase(action) {}
};

} // namespace engine
