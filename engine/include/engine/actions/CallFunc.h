#pragma once

#include "engine/actions/ActionInstant.h"

#include <functional>

namespace engine {

// Calls a function once. The function may stop or run actions on any node, this one's included;
// an empty function does nothing.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);

    CallFunc* clone() const override;
    // A call has no opposite: the reverse calls the same function.
    CallFunc* reverse() const override;
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> function)
        : function(std::move(function)) {}

    std::function<void()> function;
};

} // namespace engine
