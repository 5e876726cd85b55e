#pragma once

// The shared state behind a future, and the stand-in's access to the futures' private parts.

#include "firebase/future.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace firebase::detail {

class FutureState : public std::enable_shared_from_this<FutureState> {
public:
    using Callback = std::function<void(const std::shared_ptr<FutureState>&)>;

    FutureStatus status() const;
    int error() const;
    const char* errorMessage() const;

    // Completes once; later calls are ignored. The callback runs on the calling thread, unlocked.
    void complete(int error);
    // Runs the callback now, on this thread, when already complete.
    void onCompletion(Callback callback);

private:
    mutable std::mutex mutex;
    FutureStatus currentStatus = kFutureStatusPending;
    int errorCode = 0;
    std::string message;
    Callback callback;
};

struct FutureAccess {
    static Future<void> make(std::shared_ptr<FutureState> state) {
        return Future<void>(std::move(state));
    }
    static FutureBase makeBase(std::shared_ptr<FutureState> state) {
        return FutureBase(std::move(state));
    }
    static const std::shared_ptr<FutureState>& state(const FutureBase& future) {
        return future.state;
    }
};

// A pending future and the state that completes it.
inline std::shared_ptr<FutureState> newFutureState() {
    return std::make_shared<FutureState>();
}

// A future that has already completed with the error given.
Future<void> completedFuture(int error);

} // namespace firebase::detail
