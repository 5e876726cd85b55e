#include "dispatch/ThreadCall.h"

#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/base/MainThread.h"

ThreadCall::ThreadCall(std::function<void()> closure)
    : closure(std::move(closure)) {
    if (engine::isMainThread()) {
        registerCallback();
        return;
    }
    // The scheduler is main-thread only, so even the registration travels there.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this] { registerCallback(); });
}

void ThreadCall::registerCallback() {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, 0, false, [this](float delta) { run(delta); });
}

void ThreadCall::run(float /*delta*/) {
    if (closure) {
        closure();
    }
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    release();
}
