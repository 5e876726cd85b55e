#pragma once
// A clean engine and the Firebase stand-in in test mode, with helpers to step frames and to
// complete held steps from a thread of the test's own, as Firebase's threads would.

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "firebase/testing.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <thread>

namespace ads_test {

using firebase::testing::Delivery;
using firebase::testing::Plan;
using firebase::testing::Step;

inline constexpr const char* kUnitId = "ca-app-pub-0000000000000000/0000000000";

class InterstitialFixture : public ::testing::Test {
protected:
    // Completions reach only a director that exists, as in the app, where it comes first.
    InterstitialFixture() { engine::Director::getInstance(); }

    // Every step completes on the calling thread before it returns, so its continuation runs at
    // the next frame: the tests step the object frame by frame.
    static void completeStepsInline() {
        for (Step step : {Step::InterstitialInitialize, Step::LoadAd, Step::Show}) {
            firebase::testing::configure(step, Plan::succeed(Delivery::Inline));
        }
    }

    static void frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        }
    }

    // Completes the oldest held occurrence of `step` on a thread of its own and waits for it.
    static bool releaseFromAnotherThread(Step step, int error = 0) {
        bool released = false;
        std::thread([&] { released = firebase::testing::release(step, error); }).join();
        return released;
    }

    // The engine goes before the stand-in leaves test mode.
    firebase::testing::Scope firebaseScope;
    test_support::EngineScope engineScope;
};

} // namespace ads_test
