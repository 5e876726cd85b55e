#pragma once

// The result of an asynchronous step. A future shares one state with every copy of it and with
// the step that completes it; it completes once, on a thread of the stand-in's choosing.

#include <memory>

namespace firebase {

enum FutureStatus {
    kFutureStatusComplete = 0,
    kFutureStatusPending = 1,
    // Default-constructed or released: no step stands behind it.
    kFutureStatusInvalid = 2,
};

namespace detail {
class FutureState;
struct FutureAccess;
} // namespace detail

class FutureBase {
public:
    // Runs once, on the completing thread, or at once on the registering thread when the future
    // has already completed. One callback per step: registering again replaces it.
    using CompletionCallback = void (*)(const FutureBase& result, void* user_data);

    FutureBase() = default;

    FutureStatus status() const;
    // 0 on success; meaningful only once complete.
    int error() const;
    // Never null; empty on success.
    const char* error_message() const;

    void OnCompletion(CompletionCallback callback, void* user_data) const;
    // Drops this handle's share; the step still completes for the other handles.
    void Release();

protected:
    friend struct detail::FutureAccess;
    explicit FutureBase(std::shared_ptr<detail::FutureState> state)
        : state(std::move(state)) {}

    std::shared_ptr<detail::FutureState> state;
};

template <typename ResultType>
class Future;

template <>
class Future<void> : public FutureBase {
public:
    using TypedCompletionCallback = void (*)(const Future<void>& result, void* user_data);

    Future() = default;

    void OnCompletion(TypedCompletionCallback callback, void* user_data) const;
    using FutureBase::OnCompletion;

private:
    friend struct detail::FutureAccess;
    explicit Future(std::shared_ptr<detail::FutureState> state)
        : FutureBase(std::move(state)) {}
};

} // namespace firebase
