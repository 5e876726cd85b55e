// The futures and their shared state.
#include "FutureState.h"
#include "firebase/admob/types.h"

namespace firebase {

namespace detail {

namespace {

// A code without a case of its own gets the general text, so an unusual error from a test plan
// still has a message.
const char* messageFor(int error) {
    switch (error) {
    case admob::kAdMobErrorNone:
        return "";
    case admob::kAdMobErrorUninitialized:
        return "The ad has not been initialised.";
    case admob::kAdMobErrorAlreadyInitialized:
        return "The ad is already initialised.";
    case admob::kAdMobErrorLoadInProgress:
        return "A load is already in progress.";
    case admob::kAdMobErrorInvalidRequest:
        return "The request is not valid now.";
    case admob::kAdMobErrorNetworkError:
        return "The network failed.";
    case admob::kAdMobErrorNoFill:
        return "No ad to show.";
    case admob::kAdMobErrorNoWindowToken:
        return "No window to show the ad in.";
    default:
        return "Internal error.";
    }
}

} // namespace

FutureStatus FutureState::status() const {
    std::lock_guard lock(mutex);
    return currentStatus;
}

int FutureState::error() const {
    std::lock_guard lock(mutex);
    return errorCode;
}

// The pointer leads into this state's own string. It lasts only while something keeps the state
// alive, and completion rewrites the string, so fetch it after the future has completed.
const char* FutureState::errorMessage() const {
    std::lock_guard lock(mutex);
    return message.c_str();
}

// The status, error and message are set together under the lock, and the callback is moved out to
// run after it. A callback can then read the future, which locks the same mutex, without deadlock.
void FutureState::complete(int error) {
    Callback toRun;
    {
        std::lock_guard lock(mutex);
        if (currentStatus == kFutureStatusComplete) {
            return;
        }
        currentStatus = kFutureStatusComplete;
        errorCode = error;
        message = messageFor(error);
        toRun = std::move(callback);
        // A moved-from std::function has no specified content, so the slot is emptied explicitly.
        callback = nullptr;
    }
    if (toRun) {
        toRun(shared_from_this());
    }
}

// The status is checked under the mutex that complete() uses. A callback is thus either stored
// before completion and run by complete(), or run here; it cannot fall between the two.
void FutureState::onCompletion(Callback newCallback) {
    {
        std::lock_guard lock(mutex);
        if (currentStatus != kFutureStatusComplete) {
            callback = std::move(newCallback);
            return;
        }
    }
    if (newCallback) {
        newCallback(shared_from_this());
    }
}

// Used where a guard refuses a call. The future is complete before anyone holds it, so a callback
// registered on it runs at once on the registering thread.
Future<void> completedFuture(int error) {
    auto state = newFutureState();
    state->complete(error);
    return FutureAccess::make(std::move(state));
}

} // namespace detail

FutureStatus FutureBase::status() const {
    return state ? state->status() : kFutureStatusInvalid;
}

int FutureBase::error() const {
    return state ? state->error() : 0;
}

const char* FutureBase::error_message() const {
    return state ? state->errorMessage() : "";
}

// A null callback is ignored and does not clear one registered earlier. user_data is kept as a
// bare pointer, so what it points to must last until the callback has run.
void FutureBase::OnCompletion(CompletionCallback callback, void* user_data) const {
    if (!state || callback == nullptr) {
        return;
    }
    state->onCompletion([callback, user_data](const std::shared_ptr<detail::FutureState>& self) {
        callback(detail::FutureAccess::makeBase(self), user_data);
    });
}

// A callback registered through this handle stays in the shared state and still runs if the step
// completes.
void FutureBase::Release() {
    state.reset();
}

// Uses the same single slot as the base overload, so registering through either one replaces a
// callback set through the other.
void Future<void>::OnCompletion(TypedCompletionCallback callback, void* user_data) const {
    if (!state || callback == nullptr) {
        return;
    }
    state->onCompletion([callback, user_data](const std::shared_ptr<detail::FutureState>& self) {
        callback(detail::FutureAccess::make(self), user_data);
    });
}

} // namespace firebase
