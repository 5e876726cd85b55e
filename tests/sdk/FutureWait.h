#pragma once

// Waiting for a stand-in future, and recording the presentation states an interstitial reports.

#include "firebase/admob/interstitial_ad.h"
#include "firebase/future.h"
#include "firebase/testing.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk_test {

struct Completion {
    int error = -1;
    std::thread::id thread;
};

// Registers the future's completion callback (its one slot) and blocks until it has run.
inline Completion awaitCompletion(const firebase::Future<void>& future) {
    std::promise<Completion> done;
    auto result = done.get_future();
    future.OnCompletion(
        [](const firebase::Future<void>& completed, void* user) {
            static_cast<std::promise<Completion>*>(user)->set_value(
                {completed.error(), std::this_thread::get_id()});
        },
        &done);
    return result.get();
}

// Starts a step while the stand-in's thread is held and registers the callback before letting it
// go, so that the completion cannot have happened already and run inline on this thread.
template <typename Start>
Completion awaitCompletionOnWorker(Start&& start) {
    std::promise<Completion> done;
    auto result = done.get_future();
    {
        firebase::testing::WorkerPause pause;
        const firebase::Future<void> future = std::forward<Start>(start)();
        future.OnCompletion(
            [](const firebase::Future<void>& completed, void* user) {
                static_cast<std::promise<Completion>*>(user)->set_value(
                    {completed.error(), std::this_thread::get_id()});
            },
            &done);
    }
    return result.get();
}

class StateRecorder : public firebase::admob::InterstitialAd::Listener {
public:
    using State = firebase::admob::InterstitialAd::PresentationState;

    void OnPresentationStateChanged(firebase::admob::InterstitialAd* ad, State state) override {
        std::lock_guard lock(mutex);
        states.push_back(state);
        ads.push_back(ad);
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }

    void waitForCount(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return states.size() >= count; });
    }

    std::vector<State> seen() {
        std::lock_guard lock(mutex);
        return states;
    }

    std::vector<std::thread::id> seenOn() {
        std::lock_guard lock(mutex);
        return threads;
    }

    std::vector<firebase::admob::InterstitialAd*> seenFrom() {
        std::lock_guard lock(mutex);
        return ads;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<State> states;
    std::vector<firebase::admob::InterstitialAd*> ads;
    std::vector<std::thread::id> threads;
};

} // namespace sdk_test
