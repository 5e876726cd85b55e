#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <memory>

// Carries one closure from any thread to the engine's main thread and runs it there once, at the
// next frame, from a per-frame callback of its own. The object owns itself: allocate it with
// `new (std::nothrow) ThreadCall(closure)` and neither keep nor release it; it releases itself
// after the closure has run. A failed allocation drops the closure. A call still waiting when the
// director (and its scheduler) goes away is destroyed with it, its closure unrun.
class ThreadCall : public engine::Ref {
public:
    explicit ThreadCall(std::function<void()> closure);

    // Main thread; the delta time is ignored.
    void run(float delta);

private:
    // Holds the call's own reference until it runs.
    struct Pending;

    void registerCallback(std::shared_ptr<Pending> pending);

    std::function<void()> closure;
};
