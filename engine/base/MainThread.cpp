/*
 * Remembers the thread that last called setMainThread; before that, isMainThread is false
 * everywhere, since a default id matches no running thread.
 */
#include "engine/base/MainThread.h"

#include <atomic>
#include <thread>

namespace engine {
namespace {

std::atomic<std::thread::id> mainThreadId{};

} // namespace

void setMainThread() {
    mainThreadId.store(std::this_thread::get_id(), std::memory_order_release);
}

bool isMainThread() {
    return mainThreadId.load(std::memory_order_acquire) == std::this_thread::get_id();
}

} // namespace engine
