#pragma once

namespace engine {

// The engine's main thread: the one that runs the director's frames. Code that may run on any
// thread asks `isMainThread` before touching main-thread-only services such as the scheduler.
// The director claims the thread that creates it; hosts may claim another before that.
void setMainThread();
// False until a main thread has been claimed.
bool isMainThread();

} // namespace engine
