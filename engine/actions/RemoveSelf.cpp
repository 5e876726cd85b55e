/*
 * Takes the target out of its parent as soon as update runs, whatever the progress value, and does
 * nothing without a target.
 */
#include "engine/actions/RemoveSelf.h"

#include "ActionSupport.h"
#include "engine/nodes/Node.h"

#include <new>

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createAutoreleased(new (std::nothrow) RemoveSelf(cleanup));
}

RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup);
}

void RemoveSelf::update(float) {
    if (target) {
        target->removeFromParentAndCleanup(cleanup);
    }
}

} // namespace engine
