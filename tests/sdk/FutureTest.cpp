#include "firebase/admob/types.h"
#include "sdk/firebase/src/FutureState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

using firebase::Future;
using firebase::FutureBase;
using firebase::detail::FutureAccess;
using firebase::detail::newFutureState;

struct Calls {
    std::atomic<int> count{0};
    // Starts at -1, so a callback that never ran can be told from one that reported success, which
    // is 0.
    std::atomic<int> error{-1};
    // Not atomic: it is read only after the completing thread is joined, or when the callback ran
    // on the reading thread itself.
    std::thread::id thread;
};

void record(const Future<void>& future, void* user) {
    auto* calls = static_cast<Calls*>(user);
    calls->thread = std::this_thread::get_id();
    calls->error = future.error();
    ++calls->count;
}

TEST(FutureTest, DefaultAndReleasedFuturesAreInvalidAndNeverCallBack) {
    Future<void> none;
    Calls calls;
    none.OnCompletion(record, &calls);
    EXPECT_EQ(none.status(), firebase::kFutureStatusInvalid);
    EXPECT_EQ(none.error(), 0);
    EXPECT_STREQ(none.error_message(), "");

    auto state = newFutureState();
    Future<void> kept = FutureAccess::make(state);
    // A second handle on the same state: releasing it must leave the first one able to see the
    // completion below.
    Future<void> released = kept;
    released.Release();
    EXPECT_EQ(released.status(), firebase::kFutureStatusInvalid);
    state->complete(firebase::admob::kAdMobErrorNoFill);
    EXPECT_EQ(kept.status(), firebase::kFutureStatusComplete);
    EXPECT_EQ(kept.error(), firebase::admob::kAdMobErrorNoFill);
    EXPECT_STRNE(kept.error_message(), "");
    EXPECT_EQ(calls.count, 0);
}

TEST(FutureTest, CallbackRunsOnceOnTheCompletingThreadWithTheUserPointer) {
    auto state = newFutureState();
    Future<void> future = FutureAccess::make(state);
    Calls calls;
    future.OnCompletion(record, &calls);
    EXPECT_EQ(future.status(), firebase::kFutureStatusPending);

    std::thread completer([&] {
        state->complete(firebase::admob::kAdMobErrorNetworkError);
        state->complete(0); // a second completion changes nothing
    });
    // The id is taken before the join, because a joined std::thread answers get_id() with the
    // empty id.
    std::thread::id completerId = completer.get_id();
    completer.join();

    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.thread, completerId);
    EXPECT_EQ(calls.error, firebase::admob::kAdMobErrorNetworkError);
    EXPECT_EQ(future.error(), firebase::admob::kAdMobErrorNetworkError);
}

TEST(FutureTest, RegisteringOnACompletedFutureCallsBackAtOnceOnThisThread) {
    Future<void> future = firebase::detail::completedFuture(0);
    Calls calls;
    future.OnCompletion(record, &calls);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.thread, std::this_thread::get_id());
    EXPECT_EQ(calls.error, 0);
}

TEST(FutureTest, RegisteringAgainReplacesTheCallbackAndTheUntypedFormSeesTheSameResult) {
    auto state = newFutureState();
    Future<void> future = FutureAccess::make(state);
    Calls first;
    Calls second;
    future.OnCompletion(record, &first);
    // The base reference picks the untyped OnCompletion, whose callback takes a FutureBase; it
    // shares its one slot with the typed form.
    const FutureBase& base = future;
    base.OnCompletion(
        [](const FutureBase& completed, void* user) {
            static_cast<Calls*>(user)->error = completed.error();
            ++static_cast<Calls*>(user)->count;
        },
        &second);
    state->complete(firebase::admob::kAdMobErrorInternalError);
    EXPECT_EQ(first.count, 0);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.error, firebase::admob::kAdMobErrorInternalError);
}

TEST(FutureTest, RegistrationRacingCompletionCallsBackExactlyOnce) {
    for (int round = 0; round < 200; ++round) {
        auto state = newFutureState();
        Future<void> future = FutureAccess::make(state);
        Calls calls;
        // The latch lets both threads go together, so that over the 200 rounds registration can
        // come before, after or during completion.
        std::latch start(2);
        std::thread completer([&] {
            start.arrive_and_wait();
            state->complete(0);
        });
        start.arrive_and_wait();
        future.OnCompletion(record, &calls);
        // Joined before the count is read: if registration came first, the callback runs on the
        // completer, and calls must live until it is done.
        completer.join();
        ASSERT_EQ(calls.count, 1) << "round " << round;
    }
}

} // namespace
