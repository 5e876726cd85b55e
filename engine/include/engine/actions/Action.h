#pragma once

#include "engine/base/Ref.h"

#include <cstdint>

namespace engine {

class Node;

// An action changes a node over time. The action manager starts it on its target, steps it once
// per frame with the frame time, and stops and releases it when it is done.
//
// Timing. Every frame steps a running action by the frame's dt before any other callback of the
// frame runs. An action started at time t with duration d (started when it is run, or when the
// previous action of its sequence ends) finishes on the first frame whose time is at or after
// t + d, and then reaches its end state exactly (update(1)). Time is measured on one timeline per
// top-level action, accumulated in double precision, so nothing drifts and leftover time is never
// lost:
//  - in a sequence, the time past the end of one action already counts for the next, so 0.1 s +
//    0.1 s at 1/60 s per frame ends on the frame at 0.2 s (frame 12), and an instant action runs
//    in the frame in which its time falls (a call after a 0.5 s delay fires on the frame at or
//    just after 0.5 s);
//  - a spawn runs its actions side by side and ends with its longest one;
//  - a repeat (and a repeat-forever) carries leftover time into its next round.
// A duration counts as reached within kTimeEpsilon (a tenth of a millisecond, far below a
// frame), which absorbs the rounding of single-precision frame times and durations: 60 frames of
// 1/60 s end a 1 s action on frame 60, not 61. An action shorter than kTimeEpsilon finishes on its
// first step.
//
// An action run on its own starts when it is run (a move reads its start position then) and is
// first stepped in the next frame; an action run during a frame is not stepped in that frame. One
// action object runs on one node at a time: run a clone to animate another.
//
// Removal. An action removed from the manager (by tag, with its target's actions, or by itself
// from inside a call) is stopped at once: it makes no further change and no further call, even
// if it is a sequence in the middle of its own step.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Tolerance of every "duration reached" comparison, in seconds.
    static constexpr double kTimeEpsilon = 1e-4;

    ~Action() override;

    // A fresh copy of the action, not started, autoreleased.
    virtual Action* clone() const = 0;
    // The action that undoes this one, autoreleased; null when there is none (absolute actions
    // such as a move to a point).
    virtual Action* reverse() const;

    virtual void startWithTarget(Node* target);
    // Ends the action where it is; the target keeps its current state. Idempotent.
    virtual void stop();
    // Advances by dt seconds (called once per frame by the action manager).
    virtual void step(float dt);
    // Applies progress t in [0, 1] (0 the start, 1 the end).
    virtual void update(float t);
    virtual bool isDone() const;
    // Seconds that may still pass on this action's own timeline before a step changes or calls
    // anything (the rest of a delay); 0 when the next step may. A host that sleeps while nothing
    // moves asks it through the action manager.
    virtual double getQuietTime() const { return 0; }

    // The node the action currently runs on; null before it starts and after it stops.
    Node* getTarget() const { return target; } // not owned
    // The node the action was last started on, kept after stop (the manager files actions by it).
    Node* getOriginalTarget() const { return originalTarget; } // not owned

    int getTag() const { return tag; }
    void setTag(int tag) { this->tag = tag; }

protected:
    Action() = default;

    // Changes whenever the action is started or stopped. A composite action compares it around
    // each call into a child: a change means that the call (a callback, a removal of the node)
    // stopped or restarted the composite, which must then return without touching anything.
    std::uint32_t getRunSerial() const { return runSerial; }

    Node* target = nullptr;         // not owned
    Node* originalTarget = nullptr; // not owned

private:
    int tag = INVALID_TAG;
    std::uint32_t runSerial = 0;
};

} // namespace engine
