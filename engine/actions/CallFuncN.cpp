/*
 * Calls a stored function on update and hands it the action's target.
 */
#include "engine/actions/CallFuncN.h"

#include "ActionSupport.h"

#include <new>

namespace engine {

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createAutoreleased(new (std::nothrow) CallFuncN(std::move(function)));
}

CallFuncN* CallFuncN::clone() const {
    return create(function);
}

CallFuncN* CallFuncN::reverse() const {
    return clone();
}

void CallFuncN::update(float) {
    if (function) {
        // This is the node given to startWithTarget; stop() sets it back to null.
        function(target);
    }
}

} // namespace engine
