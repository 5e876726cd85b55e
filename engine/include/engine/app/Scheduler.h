#pragma once

#include "engine/base/Ref.h"

#include <climits>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace engine {

// Time callbacks of the main thread, driven once per frame by the director.
//
// Three kinds of callback, all keyed by a target (any Ref, usually a node; never retained: a
// target unschedules itself before it goes away, as Node::cleanup does):
//  - per-frame updates, at most one per target, called in ascending priority, negative first,
//    then in order of registration within one priority;
//  - keyed selectors: every `interval` seconds (0: every frame), after an initial `delay`, for
//    `repeat` + 1 calls or forever; each call receives the time elapsed since its previous call
//    (or since it was scheduled, for the first), which on average equals the interval;
//  - one-shots: a keyed selector that fires once after `delay`.
// Paused targets keep their callbacks but are not called until resumed.
//
// Callbacks may schedule and unschedule freely (themselves included) while the scheduler runs:
// a callback added during a frame first runs at the next frame; one removed is not called again.
//
// `performFunctionInMainThread` is the only thread-safe entry: functions posted from any thread
// run on the main thread, in posting order, at the start of the next `update`. Whatever a
// scheduler still holds when it is destroyed (callbacks, posted functions) is released unrun.
//
// A host that sleeps while nothing is due asks `getQuietFrames` how many frames it may sleep
// through, steps them all when it wakes (so every callback fires at the same game time as if
// the frames had run on time), and has a post listener wake it when another thread posts. A
// keyed selector whose calls mostly change nothing that shows (a clock counting tenths but
// showing seconds) may say so through a lookahead, so that the host sleeps through those calls
// too and makes them, in their frames, when it wakes.
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float dt)>;

    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
    // The priority of system callbacks (the action manager) that run before every other.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Runs one frame: drains the main-thread queue, then the updates, then the keyed selectors.
    void update(float dt);

    // An animating update (the default) works every frame: while one is live, no frame is quiet.
    // A bookkeeping update only tidies per-frame state and does nothing visible on frames where
    // nothing else runs (the sound engine's list of effects played this frame), so it lets the
    // host sleep and step those frames late.
    enum class UpdateKind { Animating, Bookkeeping };

    void scheduleUpdate(Ref* target, int priority, bool paused, Callback callback,
                        UpdateKind kind = UpdateKind::Animating);
    void unscheduleUpdate(Ref* target);

    // Rescheduling an existing key of the target replaces its interval, repeat and delay.
    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, Ref* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
    }
    void scheduleOnce(Callback callback, Ref* target, float delay, const std::string& key) {
        schedule(std::move(callback), target, 0, 0, delay, false, key);
    }
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    // Given the times the selector's next calls would receive, in order (nothing else having
    // changed meanwhile), how many of them from the first would change nothing on screen.
    using Lookahead = std::function<std::size_t(std::span<const float> passed)>;
    // Gives the target's selector `key` a lookahead (null removes it). Without one, every call
    // counts as a change. Rescheduling the key drops it.
    void setLookahead(const std::string& key, const Ref* target, Lookahead lookahead);

    // Every update and keyed selector of the target.
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Thread-safe.
    void performFunctionInMainThread(std::function<void()> function);
    // Runs the functions posted so far, in posting order; `update` starts with it. A paused
    // director calls it alone, so work handed over from other threads (a resume among it) is
    // never held back by the pause. Functions posted while it runs wait for the next call.
    void runFunctionsFromOtherThreads();
    // Drops the functions posted so far without running them (the director's teardown).
    // Functions posted while they are dropped go too.
    void discardFunctionsFromOtherThreads();
    // Thread-safe. Whether functions wait for the next frame.
    bool hasFunctionsFromOtherThreads() const;
    // Called on the posting thread after each post, under the queue's lock, so it must be short
    // and must not post (the host wakes its loop with it). Null removes it; once that returns,
    // the old listener is never called again.
    void setPostListener(std::function<void()> listener);

    // How many frames of `dt`, from the next one on, would call nothing but bookkeeping updates
    // and calls a lookahead calls quiet, counted up to `limit`: 0 when the next frame runs a
    // posted function or a live animating update, else the frames before the first other call
    // of a keyed selector of a running target falls due (exactly as `update` would step it), or
    // `limit` when none does sooner. Callbacks of paused targets wait for a resume, which only a
    // callback or the host can make.
    unsigned getQuietFrames(float dt, unsigned limit) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace engine
