/*
 * Supplies the default reverse: null, which composite actions take as having no opposite.
 */
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

FiniteTimeAction* FiniteTimeAction::reverse() const {
    return nullptr;
}

} // namespace engine
