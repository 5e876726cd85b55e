/*
 * Drives engine::Scheduler with simulated frames of a sixtieth of a second and checks which
 * callbacks run, in what order and with what elapsed time. The tests register callbacks against
 * target objects, step update() a known number of times, and compare what the callbacks wrote into
 * local variables with counts worked out by hand. Within one update(), per-frame updates run
 * first, by priority, and callbacks scheduled under a key follow. Functions posted from other
 * threads wait in the scheduler until an update() on the main thread runs them. Time advances only
 * by the value passed to update(), so the results do not depend on the speed of the machine.
 */
#include "engine/app/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Scheduler;

constexpr float kFrame = 1.0f / 60;

// A plain target; the scheduler never retains it.
class Target : public engine::Ref {};

class SchedulerTest : public ::testing::Test {
protected:
    // Creates targets up to index i on first use. Each one sits behind a unique_ptr, so a pointer
    // returned earlier stays valid when the vector grows.
    Target* target(std::size_t i) {
        while (targets.size() <= i) {
            targets.push_back(std::make_unique<Target>());
        }
        return targets[i].get();
    }
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            scheduler.update(kFrame);
        }
    }

    Scheduler scheduler;
    // Declared after the scheduler and so destroyed before it, while the scheduler may still hold
    // entries naming these targets.
    std::vector<std::unique_ptr<Target>> targets;
};

// Lower priority numbers run earlier, and equal ones keep the order in which they were registered.
// The registrations are shuffled on purpose, so that running them in plain registration order
// would fail.
TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistrationAndSkipPausedTargets) {
    std::vector<std::string> order;
    auto record = [&order](std::string name) {
        // The name is copied because the callback outlives this call, while order is shared so
        // that the callbacks append to one list.
        return [&order, name](float) { order.push_back(name); };
    };
    scheduler.scheduleUpdate(target(0), 5, false, record("+5"));
    scheduler.scheduleUpdate(target(1), -3, false, record("-3 first"));
    scheduler.scheduleUpdate(target(2), 0, false, record("0 first"));
    scheduler.scheduleUpdate(target(3), -3, false, record("-3 second"));
    scheduler.scheduleUpdate(target(4), 0, false, record("0 second"));
    scheduler.scheduleUpdate(target(5), Scheduler::PRIORITY_SYSTEM, false, record("system"));
    scheduler.scheduleUpdate(target(6), -100, true, record("paused"));
    scheduler.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"system", "-3 first", "-3 second", "0 first",
                                               "0 second", "+5"}));

    // The second frame swaps the paused target: -100 now runs, after PRIORITY_SYSTEM but before
    // -3, and "+5" drops out. A resumed update takes its place by priority, not at the end.
    order.clear();
    scheduler.resumeTarget(target(6));
    scheduler.pauseTarget(target(0));
    scheduler.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"system", "paused", "-3 first", "-3 second",
                                               "0 first", "0 second"}));
    EXPECT_TRUE(scheduler.isTargetPaused(target(0)));
}

struct IntervalCase {
    float interval;
    unsigned repeat;
    float delay;
    int expectedCalls;
    // In seconds from the start, counted in whole frames: the 90th call at 0.11 s falls on frame
    // 594, which is 9.9 s.
    double expectedTimeOfLastCall;
};

// Runs 600 frames, 10 s, per case. An interval of 0 means every frame, hence 600 calls, and a
// repeat of 3 means four calls, since the first one is not counted as a repeat.
TEST_F(SchedulerTest, IntervalsStayAccurateOverTenSecondsOfFrames) {
    const IntervalCase cases[] = {
        {1.0f, Scheduler::REPEAT_FOREVER, 0, 10, 10.0},
        {0.1f, Scheduler::REPEAT_FOREVER, 0, 100, 10.0},
        // 6.6 frames per call: carrying the leftover keeps 90 calls, restarting would give 85.
        {0.11f, Scheduler::REPEAT_FOREVER, 0, 90, 594.0 / 60},
        {0, Scheduler::REPEAT_FOREVER, 0, 600, 10.0},
        // A delay, then repeat + 1 calls: at 1.0, 1.5, 2.0 and 2.5 s.
        {0.5f, 3, 1.0f, 4, 2.5},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " repeat " << c.repeat);
        // A scheduler per case, so no entry or leftover time from one case reaches the next.
        Scheduler fresh;
        Target owner;
        int calls = 0;
        double received = 0;
        int frame = 0;
        int lastCallFrame = 0;
        fresh.schedule(
            [&](float dt) {
                ++calls;
                received += dt;
                lastCallFrame = frame;
            },
            &owner, c.interval, c.repeat, c.delay, false, "tick");
        // The loop counts in the variable that the callback captured by reference, so the callback
        // can note the frame it runs in. Counting from 1 makes frame / 60 the time at the end of
        // that frame.
        for (frame = 1; frame <= 600; ++frame) {
            fresh.update(kFrame);
        }
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_NEAR(lastCallFrame / 60.0, c.expectedTimeOfLastCall, 1e-9);
        // Every call gets the time since the one before: together, all the time until the last.
        EXPECT_NEAR(received, lastCallFrame * static_cast<double>(kFrame), 1e-4);
        // An entry with a finite repeat removes itself after its last call: the one with repeat 3
        // is gone after 2.5 s, while the endless ones are still registered at 10 s.
        EXPECT_EQ(fresh.isScheduled("tick", &owner), c.repeat == Scheduler::REPEAT_FOREVER);
    }
}

// The delay of 0.5 s is 30 frames: 29 frames reach only about 0.483 s and must stay silent. The
// callback receives the whole 0.5 s, not the length of the frame that fired it.
TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelayWithTheTimeSinceScheduling) {
    std::vector<float> received;
    scheduler.scheduleOnce([&received](float dt) { received.push_back(dt); }, target(0), 0.5f,
                           "once");
    runFrames(29);
    EXPECT_TRUE(received.empty());
    runFrames(1);
    // Fatal on failure, because the next line reads the first element.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NEAR(received[0], 0.5f, 1e-4);
    EXPECT_FALSE(scheduler.isScheduled("once", target(0)));
    // Another second passes to show that the entry, already reported as unscheduled, does not fire
    // again.
    runFrames(60);
    EXPECT_EQ(received.size(), 1u);
}

// Only 30 + 29 = 59 unpaused frames have passed when the count is still 0, and the 60th completes
// the second. Had the 120 paused frames counted, the call would have come long before.
TEST_F(SchedulerTest, PausedTimeDoesNotCountTowardsAnInterval) {
    int calls = 0;
    scheduler.schedule([&calls](float) { ++calls; }, target(0), 1.0f, false, "tick");
    runFrames(30);
    scheduler.pauseTarget(target(0));
    runFrames(120);
    scheduler.resumeTarget(target(0));
    runFrames(29);
    EXPECT_EQ(calls, 0);
    runFrames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, CallbacksMayChangeTheScheduleWhileItRuns) {
    std::vector<std::string> order;
    // "first" removes itself, and removes "later" before its turn in this frame, and adds
    // "added", which first runs at the next frame.
    scheduler.schedule(
        [&](float) {
            order.push_back("first");
            // The lines below still use what this closure captured, so the scheduler has to keep a
            // running callback alive until it returns, even though its entry has just been
            // removed.
            scheduler.unschedule("first", target(0));
            scheduler.unscheduleUpdate(target(2));
            scheduler.unschedule("later", target(1));
            scheduler.schedule([&order](float) { order.push_back("added"); }, target(3), 0, false,
                               "added");
            scheduler.scheduleUpdate(target(4), -1, false,
                                     [&order](float) { order.push_back("added update"); });
        },
        target(0), 0, false, "first");
    scheduler.schedule([&order](float) { order.push_back("later"); }, target(1), 0, false, "later");
    scheduler.scheduleUpdate(target(2), 0, false,
                             [&order](float) { order.push_back("removed update"); });
    scheduler.update(kFrame);
    // Updates run before keyed callbacks, so the update ran before "first" removed it.
    EXPECT_EQ(order, (std::vector<std::string>{"removed update", "first"}));
    order.clear();
    // Only what was added during the first frame is left. "added update" comes first although it
    // was scheduled second, because updates precede keyed callbacks.
    scheduler.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"added update", "added"}));
}

// Two such objects are registered, so the second must still be reached after the first has removed
// and deleted itself in the middle of the same pass. Over three frames each runs once, which gives
// 2.
TEST_F(SchedulerTest, ATargetMayUnscheduleAndDestroyItselfInsideItsCallback) {
    // As a main-thread call does: run once, unschedule, release the last reference.
    class SelfDestroying : public engine::Ref {
    public:
        SelfDestroying(Scheduler& scheduler, int& runs) {
            scheduler.scheduleUpdate(this, 0, false, [this, &scheduler, &runs](float) {
                ++runs;
                // Must come before release(): once the object is deleted, its address may no
                // longer be used to find the entry, and an entry left behind would call into freed
                // memory on the next frame.
                scheduler.unscheduleUpdate(this);
                release();
            });
        }
    };
    int runs = 0;
    // The pointer is not kept, because the object ends its own life in its callback.
    new SelfDestroying(scheduler, runs);
    new SelfDestroying(scheduler, runs);
    runFrames(3);
    EXPECT_EQ(runs, 2);
}

// The old callback is halfway through its second when the same key and target are scheduled again.
// The 15 frames that follow are 0.25 s, so the new interval completes once and the old callback
// does not run.
TEST_F(SchedulerTest, ReschedulingAKeyReplacesItsIntervalAndCallback) {
    std::vector<std::string> calls;
    scheduler.schedule([&calls](float) { calls.push_back("old"); }, target(0), 1.0f, false, "k");
    runFrames(30);
    scheduler.schedule([&calls](float) { calls.push_back("new"); }, target(0), 0.25f, false, "k");
    runFrames(15);
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
    scheduler.unscheduleAllForTarget(target(0));
    // A second more would bring four further calls at 0.25 s if the entry had survived, so a count
    // still at 1 shows that it is gone.
    runFrames(60);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SchedulerTest, FunctionsPostedFromManyThreadsRunOnceEachOnTheMainThreadNextFrame) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads); // touched by the main thread only
    std::atomic<int> offMainThread{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // The threads wait at this gate until they have been started, so that their posts
            // overlap as much as possible instead of running one thread after another.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are copied because the function runs after the posting loop has moved on
                // and the thread has ended. What it takes by reference belongs to the test body,
                // which outlives the update below.
                scheduler.performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) {
                        ++offMainThread;
                    }
                    seen[t].push_back(i);
                });
            }
        });
    }
    go = true;
    // Joining first guarantees that the 8 * 200 posts are queued before the frame, and that the
    // lists can be read without a lock.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& list : seen) {
        EXPECT_TRUE(list.empty()) << "ran before the frame";
    }

    // One posted during the drain waits for the frame after.
    bool chained = false;
    // Queued after the threads' functions. If the drain also took what is posted while it runs,
    // chained would already be true after the first update, and a function that keeps posting
    // itself would never let the frame end.
    scheduler.performFunctionInMainThread(
        [&] { scheduler.performFunctionInMainThread([&chained] { chained = true; }); });
    scheduler.update(kFrame);
    EXPECT_EQ(offMainThread.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        // The size check is fatal because the loop below indexes the list. Order is checked within
        // one thread only; how the posts of different threads interleave is left open.
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_EQ(seen[t][i], i) << "thread " << t << " out of posting order";
        }
    }
    EXPECT_FALSE(chained);
    scheduler.update(kFrame);
    EXPECT_TRUE(chained);
    // A further frame shows that functions which have run are not kept and run again.
    scheduler.update(kFrame);
    EXPECT_EQ(seen[0].size(), static_cast<std::size_t>(kPerThread));
}

// Runs a function when the last holder lets go: callbacks and posted functions hold these.
class Released {
public:
    explicit Released(std::function<void()> onRelease)
        : onRelease(std::move(onRelease)) {}
    ~Released() { onRelease(); }

private:
    std::function<void()> onRelease;
};

// What a callback holds (a main-thread call, a node) may use the scheduler as it is released,
// also while the scheduler drops it in unscheduleAll or in its own destruction.
TEST_F(SchedulerTest, ReleasingWhatCallbacksHoldMayUseTheSchedulerAndNothingRunsOrLeaks) {
    auto* owned = new Scheduler();
    int runs = 0;
    int released = 0;
    // Returns a shared_ptr because std::function needs a copyable closure. However often the
    // scheduler copies a callback, the release is counted once, when the last copy goes.
    auto holder = [&](std::function<void()> onRelease = [] {}) {
        return std::make_shared<Released>([&released, onRelease = std::move(onRelease)] {
            ++released;
            onRelease();
        });
    };
    auto updateHolding = [&](Target* t, std::shared_ptr<Released> held) {
        owned->scheduleUpdate(t, 0, false, [&runs, held](float) { ++runs; });
    };

    // While alive: dropping one target's update unschedules another and schedules a third.
    updateHolding(target(1), holder());
    // Runs while unscheduleAll is still at work. It may find the update of target 1 already
    // dropped or not, and both must be harmless.
    auto reschedules = holder([&] {
        owned->unscheduleUpdate(target(1));
        updateHolding(target(2), holder());
    });
    // Moved, so that the scheduler holds the only reference. With a copy left in this test, the
    // release would happen at the end of the test instead of inside unscheduleAll.
    updateHolding(target(0), std::move(reschedules));
    owned->unscheduleAll();
    // The two are the holders of targets 1 and 0. The third, scheduled for target 2 by the release
    // itself, is still held here.
    EXPECT_EQ(released, 2) << "the update scheduled meanwhile stays";

    // At destruction: an update, a timer and a posted function whose release schedules, posts
    // and unschedules in turn.
    auto timerHolds = holder([&] { owned->unscheduleAllForTarget(target(2)); });
    owned->schedule([&runs, held = std::move(timerHolds)](float) { ++runs; }, target(3), 1.0f,
                    false, "timer");
    auto postedHolds = holder([&] {
        owned->performFunctionInMainThread([&runs, held = holder()] { ++runs; });
        updateHolding(target(4), holder());
    });
    owned->performFunctionInMainThread([&runs, held = std::move(postedHolds)] { ++runs; });
    // Destroys the scheduler while the releases still call it through owned, so it has to accept
    // new work during its destruction and drop that too. The count goes from 2 to 7: target 2's
    // update, the timer, the posted function, and the post and the update which that function's
    // release adds.
    owned->release();
    EXPECT_EQ(released, 7);
    EXPECT_EQ(runs, 0);
}

// getQuietFrames must be neither too long nor too short: the quiet frames may call nothing, and
// the very next frame must call something. An answer that is merely cautious, such as always 0,
// fails as well.
TEST_F(SchedulerTest, QuietFramesEndExactlyOnTheFrameThatCallsTheNextSelector) {
    // Odd intervals and a delay, so that due times fall between frames.
    std::vector<int> calls(3, 0);
    scheduler.schedule([&](float) { ++calls[0]; }, target(0), 0.1f, false, "tenth");
    scheduler.schedule([&](float) { ++calls[1]; }, target(1), 0.37f, false, "odd");
    scheduler.schedule([&](float) { ++calls[2]; }, target(2), 0, 0, 1.25f, false, "once");
    int woken = 0;
    for (int frame = 0; frame < 60 * 4;) {
        // The 1000 is an upper limit on the answer, far above any gap between calls here, so it
        // does not shape the result.
        const unsigned quiet = scheduler.getQuietFrames(kFrame, 1000);
        const std::vector<int> before = calls;
        runFrames(static_cast<int>(quiet));
        ASSERT_EQ(calls, before) << "a quiet frame called something, at frame " << frame;
        scheduler.update(kFrame);
        ASSERT_NE(calls, before) << "the frame after the quiet ones called nothing, at frame "
                                 << frame;
        frame += static_cast<int>(quiet) + 1;
        ++woken;
    }
    // The same counts as stepping every frame: 4 s of tenths, of 0.37 s, and the one-shot.
    EXPECT_EQ(calls, (std::vector<int>{40, 10, 1}));
    EXPECT_LT(woken, 60);
}

// A lookahead receives the times that the coming calls would be passed and returns the index of
// the first call that matters, or the full size if none does. Frames before that call count as
// quiet although callbacks still run in them.
TEST_F(SchedulerTest, ALookaheadSleepsThroughTheCallsItSaysShowNothingAndSeesWhatTheyReceive) {
    // A clock of tenths that shows whole seconds: only the call that crosses a second shows.
    struct Case {
        const char* name;
        unsigned repeat;
        int expectedCalls; // in 3 s
    };
    const Case cases[] = {{"forever", Scheduler::REPEAT_FOREVER, 30}, {"three calls", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler fresh;
        Target t;
        float clock = 0;
        std::vector<float> received;
        std::vector<float> shown; // what the lookahead was last given
        fresh.schedule(
            [&](float passed) {
                clock += passed;
                received.push_back(passed);
            },
            &t, 0.1f, c.repeat, 0, false, "clock");
        fresh.setLookahead("clock", &t, [&](std::span<const float> passed) {
            shown.assign(passed.begin(), passed.end());
            float ahead = clock;
            for (std::size_t i = 0; i < passed.size(); ++i) {
                // Adds the same floats in the same order as the callback does, so rounding is
                // identical and both cross a whole second at the same call.
                ahead += passed[i];
                if (static_cast<int>(ahead) != static_cast<int>(clock)) {
                    return i;
                }
            }
            return passed.size();
        });
        int wakes = 0;
        for (int frame = 0; frame < 180;) {
            // Cleared because the lookahead may not be asked at all, for instance once the three
            // calls have run out. An empty list then demands that no call was made.
            shown.clear();
            // Cut to the frames left of the 180, since an idle scheduler could answer with more
            // than that.
            const unsigned quiet =
                std::min(fresh.getQuietFrames(kFrame, 1000), 180u - static_cast<unsigned>(frame));
            const std::size_t from = received.size();
            const int shownBefore = static_cast<int>(clock);
            for (unsigned i = 0; i < quiet; ++i) {
                fresh.update(kFrame);
            }
            ASSERT_EQ(static_cast<int>(clock), shownBefore) << "a quiet frame showed a change";
            frame += static_cast<int>(quiet);
            // When the quiet stretch reaches the end of the 3 s there is no frame left to wake
            // for.
            if (frame < 180) {
                fresh.update(kFrame);
                ++frame;
                ++wakes;
            }
            // The calls made received what the lookahead was shown for them.
            const std::vector<float> made(received.begin() + static_cast<std::ptrdiff_t>(from),
                                          received.end());
            ASSERT_LE(made.size(), shown.size());
            ASSERT_TRUE(std::equal(made.begin(), made.end(), shown.begin()));
        }
        EXPECT_EQ(static_cast<int>(received.size()), c.expectedCalls);
        // Stepping every frame gives the same calls, bit for bit.
        Scheduler every;
        std::vector<float> reference;
        every.schedule([&](float passed) { reference.push_back(passed); }, &t, 0.1f, c.repeat, 0,
                       false, "clock");
        for (int frame = 0; frame < 180; ++frame) {
            every.update(kFrame);
        }
        // Compared exactly, not within a tolerance: asking ahead must not disturb the time kept
        // for the entry.
        EXPECT_EQ(received, reference);
        // Woken once a second for the clock (and for nothing once the calls ran out).
        EXPECT_LE(wakes, c.repeat == Scheduler::REPEAT_FOREVER ? 4 : 3);
        // Emptied while the target and the variables captured by the callbacks still exist,
        // because those declared after a scheduler are destroyed before it.
        fresh.unscheduleAll();
        every.unscheduleAll();
    }
}

// Asks for at most 30 frames, so 30 means that nothing is due and 0 means that the next frame has
// work. The 0.2 s selector is due on the 12th frame, which leaves 11 quiet ones.
TEST_F(SchedulerTest, OnlyWorkThatRunsNextFrameMakesItBusy) {
    struct Case {
        const char* name;
        std::function<void(Scheduler&, Target*)> arrange;
        unsigned expected;
    };
    auto nothing = [](float) {};
    const Case cases[] = {
        {"nothing scheduled", [](Scheduler&, Target*) {}, 30},
        {"a bookkeeping update",
         [&](Scheduler& s, Target* t) {
             s.scheduleUpdate(t, -1, false, nothing, Scheduler::UpdateKind::Bookkeeping);
         },
         30},
        {"an animating update",
         [&](Scheduler& s, Target* t) { s.scheduleUpdate(t, 0, false, nothing); }, 0},
        {"an update of a paused target",
         [&](Scheduler& s, Target* t) { s.scheduleUpdate(t, 0, true, nothing); }, 30},
        {"a selector every frame",
         [&](Scheduler& s, Target* t) { s.schedule(nothing, t, 0, false, "each"); }, 0},
        {"a paused selector due at once",
         [&](Scheduler& s, Target* t) { s.schedule(nothing, t, 0, true, "each"); }, 30},
        {"a selector in 0.2 s",
         [&](Scheduler& s, Target* t) { s.schedule(nothing, t, 0.2f, false, "fifth"); }, 11},
        {"a function posted", [](Scheduler& s, Target*) { s.performFunctionInMainThread([] {}); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler fresh;
        Target t;
        c.arrange(fresh, &t);
        EXPECT_EQ(fresh.getQuietFrames(kFrame, 30), c.expected);
        fresh.unscheduleAll();
    }
}

TEST_F(SchedulerTest, APostCallsTheListenerOnThePostingThreadUntilItIsRemoved) {
    std::atomic<int> heard{0};
    // Needs no atomic: the posting thread writes it, and this thread reads it only after join().
    std::thread::id heardOn;
    scheduler.setPostListener([&] {
        heardOn = std::this_thread::get_id();
        ++heard;
    });
    std::thread::id postedOn;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        scheduler.performFunctionInMainThread([] {});
    });
    poster.join();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(heardOn, postedOn);
    // The post stays pending until an update() drains it; calling the listener does not run the
    // function.
    EXPECT_TRUE(scheduler.hasFunctionsFromOtherThreads());
    scheduler.update(kFrame);
    EXPECT_FALSE(scheduler.hasFunctionsFromOtherThreads());

    // A null listener removes the old one, which refers to locals of this test that the fixture's
    // scheduler outlives. Posting still works afterwards, but nobody is told and heard stays at 1.
    scheduler.setPostListener(nullptr);
    scheduler.performFunctionInMainThread([] {});
    EXPECT_EQ(heard, 1);
}

} // namespace
