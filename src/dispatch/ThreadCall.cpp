#include "dispatch/ThreadCall.h"

#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/base/MainThread.h"

#include <utility>

// The call's own reference while it waits: held by the main-thread function that registers the
// call and then by its per-frame callback. When the scheduler drops either unrun (it goes away
// first), the holder releases the call, and with it the closure, which never runs.
struct ThreadCall::Pending {
    ThreadCall* call = nullptr; // null once the call has run
    ~Pending() {
        if (call) {
            call->release();
        }
    }
};

ThreadCall::ThreadCall(std::function<void()> closure)
    : closure(std::move(closure)) {
    auto pending = std::make_shared<Pending>();
    pending->call = this;
    if (engine::isMainThread()) {
        registerCallback(std::move(pending));
        return;
    }
    // The scheduler is main-thread only, so even the registration travels there.
    engine::Director::performInMainThread([this, pending] { registerCallback(pending); });
}

void ThreadCall::registerCallback(std::shared_ptr<Pending> pending) {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, 0, false, [pending = std::move(pending)](float delta) {
            std::exchange(pending->call, nullptr)->run(delta);
        });
}

void ThreadCall::run(float /*delta*/) {
    if (closure) {
        closure();
    }
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    release();
}
