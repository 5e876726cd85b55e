#pragma once

// Helpers shared by the action classes' create functions.

#include "engine/base/Log.h"

#include <cmath>

namespace engine::detail {

// A duration must be a finite number of seconds, at least 0; logs and returns false otherwise.
inline bool checkDuration(const char* action, float duration) {
    if (std::isfinite(duration) && duration >= 0) {
        return true;
    }
    logPrint(LogPriority::Warn, kEngineLogTag, "%s: invalid duration %g", action,
             static_cast<double>(duration));
    return false;
}

// Logs a missing (null) inner action; a failed create upstream ends here.
inline bool checkAction(const char* action, const void* inner) {
    if (inner) {
        return true;
    }
    logPrint(LogPriority::Warn, kEngineLogTag, "%s: missing inner action", action);
    return false;
}

} // namespace engine::detail
