#pragma once

#include "engine/actions/ActionInstant.h"

#include <functional>

namespace engine {

// Calls a function once with the node the action runs on. The node may be removed (and so
// destroyed) by the function; nothing touches it afterwards.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);

    CallFuncN* clone() const override;
    // A call has no opposite: the reverse calls the same function.
    CallFuncN* reverse() const override;
    void update(float t) override;

private:
    explicit CallFuncN(std::function<void(Node*)> function)
        : function(std::move(function)) {}

    std::function<void(Node*)> function;
};

} // namespace engine
