#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <memory>

namespace engine {

class Action;
class Node;

// Runs every action of every node, once per frame, before any other scheduled callback. Actions
// are retained while they run; targets are not (a node stops its actions in `cleanup`). Actions
// of a paused target keep their state and resume where they were.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // The first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;
    // The least quiet time (Action::getQuietTime) of the actions that step, those of paused
    // targets left out; infinity when none steps.
    double getQuietTime() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every running action by dt; actions that finish are stopped and removed.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace engine
