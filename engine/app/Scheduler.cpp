#include "engine/app/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A due time this close counts as reached, so that float frame times summing to a hair under an
// interval never delay a call by a whole frame.
constexpr double kDueTolerance = 1e-6;

} // namespace

struct Scheduler::Impl {
    struct UpdateEntry {
        Ref* target = nullptr; // not owned
        int priority = 0;
        Callback callback;
        UpdateKind kind = UpdateKind::Animating;
        bool removed = false;
    };

    struct Timer {
        Ref* target = nullptr; // not owned
        std::string key;
        Callback callback;
        double interval = 0;
        unsigned repeat = 0;
        unsigned calls = 0;
        double sinceLastCall = 0;
        double untilDue = 0;
        Lookahead lookahead;
        bool removed = false;
    };

    // Every live callback of one target, and the target's pause state. A record exists exactly
    // while the target has at least one live callback.
    struct TargetRecord {
        bool paused = false;
        UpdateEntry* update = nullptr;
        std::vector<Timer*> timers;
        bool empty() const { return update == nullptr && timers.empty(); }
    };

    // Entries are owned here; removed ones stay until the end of the frame so that a callback
    // that unschedules itself is never destroyed while it runs.
    std::vector<std::unique_ptr<UpdateEntry>> updates; // by priority, then registration
    std::vector<std::unique_ptr<Timer>> timers;        // by registration
    // Added while a frame runs; they join (and first run) at the next frame.
    std::vector<std::unique_ptr<UpdateEntry>> addedUpdates;
    std::vector<std::unique_ptr<Timer>> addedTimers;
    std::unordered_map<const Ref*, TargetRecord> targets;
    bool updating = false;
    // Scratch of getQuietFrames: a lookahead timer's coming calls, what each receives and the
    // frame it falls in; kept so that asking allocates nothing.
    mutable std::vector<float> comingPassed;
    mutable std::vector<unsigned> comingFrames;

    mutable std::mutex queueMutex;
    std::vector<std::function<void()>> queue; // guarded by queueMutex
    std::function<void()> postListener;       // guarded by queueMutex

    TargetRecord& recordFor(Ref* target, bool paused) {
        auto [it, inserted] = targets.try_emplace(target);
        if (inserted) {
            it->second.paused = paused;
        }
        return it->second;
    }

    void dropRecordIfEmpty(const Ref* target) {
        auto it = targets.find(target);
        if (it != targets.end() && it->second.empty()) {
            targets.erase(it);
        }
    }

    bool isPaused(const Ref* target) const {
        auto it = targets.find(target);
        return it != targets.end() && it->second.paused;
    }

    Timer* findTimer(const Ref* target, const std::string& key) const {
        auto it = targets.find(target);
        if (it == targets.end()) {
            return nullptr;
        }
        for (Timer* timer : it->second.timers) {
            if (timer->key == key) {
                return timer;
            }
        }
        return nullptr;
    }

    void removeUpdate(Ref* target) {
        auto it = targets.find(target);
        if (it == targets.end() || it->second.update == nullptr) {
            return;
        }
        it->second.update->removed = true;
        it->second.update = nullptr;
        dropRecordIfEmpty(target);
        compactUnlessUpdating();
    }

    void removeTimer(Timer* timer) {
        auto it = targets.find(timer->target);
        timer->removed = true;
        if (it != targets.end()) {
            auto& list = it->second.timers;
            list.erase(std::remove(list.begin(), list.end(), timer), list.end());
            dropRecordIfEmpty(timer->target);
        }
        compactUnlessUpdating();
    }

    void insertUpdate(std::unique_ptr<UpdateEntry> entry) {
        // After every entry of the same priority: registration order within a priority.
        auto at = std::upper_bound(updates.begin(), updates.end(), entry->priority,
                                   [](int priority, const std::unique_ptr<UpdateEntry>& e) {
                                       return priority < e->priority;
                                   });
        updates.insert(at, std::move(entry));
    }

    void compactUnlessUpdating() {
        if (!updating) {
            compact();
        }
    }

    // Removed entries are destroyed only once both lists are whole again: destroying a callback
    // may release objects that schedule or unschedule in turn.
    void compact() {
        auto graveyardOf = [](auto& list) {
            auto gone = std::stable_partition(list.begin(), list.end(),
                                              [](const auto& e) { return !e->removed; });
            std::remove_reference_t<decltype(list)> graveyard(std::make_move_iterator(gone),
                                                              std::make_move_iterator(list.end()));
            list.erase(gone, list.end());
            return graveyard;
        };
        auto goneUpdates = graveyardOf(updates);
        auto goneTimers = graveyardOf(timers);
    }

    // Drops the posted functions unrun; dropping one may post another, which goes too.
    void discardQueue() {
        for (;;) {
            std::vector<std::function<void()>> functions;
            {
                std::lock_guard lock(queueMutex);
                functions.swap(queue);
            }
            if (functions.empty()) {
                return;
            }
        }
    }

    void joinAdded() {
        for (auto& entry : addedUpdates) {
            if (!entry->removed) {
                insertUpdate(std::move(entry));
            }
        }
        addedUpdates.clear();
        for (auto& timer : addedTimers) {
            if (!timer->removed) {
                timers.push_back(std::move(timer));
            }
        }
        addedTimers.clear();
    }

    void step(Timer& timer, float dt) {
        timer.sinceLastCall += dt;
        timer.untilDue -= dt;
        if (timer.untilDue > kDueTolerance) {
            return;
        }
        // Leftover time carries into the next interval, so calls stay on their grid; a frame
        // longer than a whole interval restarts the grid instead of firing a burst of catch-up
        // calls (the one call still receives all the time that passed).
        timer.untilDue += timer.interval;
        if (timer.untilDue <= kDueTolerance && timer.interval > 0) {
            timer.untilDue = timer.interval;
        }
        const float passed = static_cast<float>(timer.sinceLastCall);
        timer.sinceLastCall = 0;
        ++timer.calls;
        if (timer.repeat != REPEAT_FOREVER && timer.calls > timer.repeat) {
            removeTimer(&timer); // before the call, so that it may schedule its key again
        }
        timer.callback(passed);
    }
};

Scheduler::Scheduler()
    : impl(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    // Callbacks and posted functions go while the scheduler is still whole: what they hold may
    // schedule or post as it is released.
    impl->discardQueue();
    unscheduleAll();
    impl->discardQueue();
}

void Scheduler::update(float dt) {
    assert(!impl->updating && "Scheduler: update called from inside a callback");
    if (impl->updating) {
        return;
    }
    impl->updating = true;
    runFunctionsFromOtherThreads();

    // Entries added meanwhile go to the added lists, so these vectors keep their size and order.
    auto& updates = impl->updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        Impl::UpdateEntry& entry = *updates[i];
        if (!entry.removed && !impl->isPaused(entry.target)) {
            entry.callback(dt);
        }
    }
    auto& timers = impl->timers;
    for (std::size_t i = 0; i < timers.size(); ++i) {
        Impl::Timer& timer = *timers[i];
        if (!timer.removed && !impl->isPaused(timer.target)) {
            impl->step(timer, dt);
        }
    }

    impl->updating = false;
    impl->compact();
    impl->joinAdded();
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, Callback callback,
                               UpdateKind kind) {
    assert(target && "Scheduler: scheduleUpdate without a target");
    assert(callback && "Scheduler: scheduleUpdate without a callback");
    if (!target || !callback) {
        return;
    }
    // A target that already has callbacks keeps its pause state.
    Impl::TargetRecord& record = impl->recordFor(target, paused);
    if (record.update) {
        record.update->removed = true;
    }
    auto entry = std::make_unique<Impl::UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->callback = std::move(callback);
    entry->kind = kind;
    record.update = entry.get();
    if (impl->updating) {
        impl->addedUpdates.push_back(std::move(entry));
    } else {
        impl->compact();
        impl->insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    impl->removeUpdate(target);
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    assert(target && "Scheduler: schedule without a target");
    assert(callback && "Scheduler: schedule without a callback");
    assert(!key.empty() && "Scheduler: schedule without a key");
    if (!target || !callback || key.empty()) {
        return;
    }
    Impl::TargetRecord& record = impl->recordFor(target, paused);
    std::erase_if(record.timers, [&key](Impl::Timer* timer) {
        if (timer->key != key) {
            return false;
        }
        timer->removed = true;
        return true;
    });
    auto timer = std::make_unique<Impl::Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->untilDue = delay > 0 ? delay : timer->interval;
    record.timers.push_back(timer.get());
    if (impl->updating) {
        impl->addedTimers.push_back(std::move(timer));
    } else {
        impl->compact();
        impl->timers.push_back(std::move(timer));
    }
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Impl::Timer* timer = impl->findTimer(target, key)) {
        impl->removeTimer(timer);
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return impl->findTimer(target, key) != nullptr;
}

void Scheduler::setLookahead(const std::string& key, const Ref* target, Lookahead lookahead) {
    Impl::Timer* timer = impl->findTimer(target, key);
    assert(timer && "Scheduler: setLookahead for a selector that is not scheduled");
    if (timer) {
        timer->lookahead = std::move(lookahead);
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto it = impl->targets.find(target);
    if (it == impl->targets.end()) {
        return;
    }
    if (it->second.update) {
        it->second.update->removed = true;
    }
    for (Impl::Timer* timer : it->second.timers) {
        timer->removed = true;
    }
    impl->targets.erase(it);
    impl->compactUnlessUpdating();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : impl->updates) {
        entry->removed = true;
    }
    for (auto& entry : impl->addedUpdates) {
        entry->removed = true;
    }
    for (auto& timer : impl->timers) {
        timer->removed = true;
    }
    for (auto& timer : impl->addedTimers) {
        timer->removed = true;
    }
    impl->targets.clear();
    impl->compactUnlessUpdating();
}

void Scheduler::pauseTarget(Ref* target) {
    // A target without callbacks has nothing to pause; its next callbacks take the paused flag
    // they are scheduled with.
    auto it = impl->targets.find(target);
    if (it != impl->targets.end()) {
        it->second.paused = true;
    }
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = impl->targets.find(target);
    if (it != impl->targets.end()) {
        it->second.paused = false;
    }
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return impl->isPaused(target);
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    if (!function) {
        return;
    }
    std::lock_guard lock(impl->queueMutex);
    impl->queue.push_back(std::move(function));
    if (impl->postListener) {
        impl->postListener();
    }
}

bool Scheduler::hasFunctionsFromOtherThreads() const {
    std::lock_guard lock(impl->queueMutex);
    return !impl->queue.empty();
}

void Scheduler::setPostListener(std::function<void()> listener) {
    std::function<void()> old;
    std::lock_guard lock(impl->queueMutex);
    old = std::exchange(impl->postListener, std::move(listener));
}

unsigned Scheduler::getQuietFrames(float dt, unsigned limit) const {
    // Asked from inside a frame, the lists are not whole: the answer is "busy".
    if (impl->updating || hasFunctionsFromOtherThreads()) {
        return 0;
    }
    for (const auto& entry : impl->updates) {
        if (!entry->removed && entry->kind == UpdateKind::Animating &&
            !impl->isPaused(entry->target)) {
            return 0;
        }
    }
    unsigned quiet = limit;
    for (const auto& timer : impl->timers) {
        if (timer->removed || impl->isPaused(timer->target)) {
            continue;
        }
        // The same arithmetic as `Impl::step`, so the answer agrees with it to the last bit.
        double untilDue = timer->untilDue;
        if (!timer->lookahead) {
            for (unsigned frame = 0; frame < quiet; ++frame) {
                untilDue -= dt;
                if (untilDue <= kDueTolerance) {
                    quiet = frame;
                    break;
                }
            }
            continue;
        }
        // The calls due before `quiet`, with what each would receive; the lookahead says how
        // many of them change nothing.
        std::vector<float>& passed = impl->comingPassed;
        std::vector<unsigned>& frames = impl->comingFrames;
        passed.clear();
        frames.clear();
        double sinceLastCall = timer->sinceLastCall;
        unsigned calls = timer->calls;
        for (unsigned frame = 0; frame < quiet; ++frame) {
            sinceLastCall += dt;
            untilDue -= dt;
            if (untilDue > kDueTolerance) {
                continue;
            }
            untilDue += timer->interval;
            if (untilDue <= kDueTolerance && timer->interval > 0) {
                untilDue = timer->interval;
            }
            passed.push_back(static_cast<float>(sinceLastCall));
            frames.push_back(frame);
            sinceLastCall = 0;
            if (timer->repeat != REPEAT_FOREVER && ++calls > timer->repeat) {
                break; // its last call
            }
        }
        if (!passed.empty()) {
            const std::size_t unseen = timer->lookahead(std::span<const float>(passed));
            if (unseen < passed.size()) {
                quiet = std::min(quiet, frames[unseen]);
            }
        }
    }
    return quiet;
}

void Scheduler::discardFunctionsFromOtherThreads() {
    impl->discardQueue();
}

void Scheduler::runFunctionsFromOtherThreads() {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard lock(impl->queueMutex);
        functions.swap(impl->queue);
    }
    for (auto& function : functions) {
        function();
    }
}

} // namespace engine
