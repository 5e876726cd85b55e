/*
 * Calls a stored function on update and skips an empty one.
 */
#include "engine/actions/CallFunc.h"

#include "ActionSupport.h"

#include <new>

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased(new (std::nothrow) CallFunc(std::move(function)));
}

CallFunc* CallFunc::clone() const {
    return create(function);
}

CallFunc* CallFunc::reverse() const {
    // A call has no opposite, so the reversed action makes the same call.
    return clone();
}

void CallFunc::update(float) {
    if (function) {
        function();
    }
}

} // namespace engine
