#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// The engine's wall clock in milliseconds, for what measures real time between input events
// (the scroll view times its finger samples with it). A steady clock by default, so it never
// jumps back; a test sets its own source and moves time by hand. Frame time is not read here:
// frames step by the `dt` the host passes to Director::mainLoop. Main thread only.
class Clock {
public:
    using Source = std::function<std::int64_t()>;

    // Milliseconds from an arbitrary start.
    static std::int64_t getTimeInMilliseconds();
    // Replaces the source; an empty one puts the steady clock back.
    static void setSource(Source source);
};

} // namespace engine
