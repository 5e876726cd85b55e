#pragma once

#include "engine/nodes/Node.h"

namespace engine {

class Event;
class Touch;

// A full-screen node (the size of the visible area, placed by its lower-left corner) and the base
// of the nodes that take touches: a subclass registers a one-by-one touch listener whose
// handlers call the four touch handlers below, and overrides those it needs.
class Layer : public Node {
public:
    static Layer* create();

    // Touch handlers; by default a layer claims no touch and ignores the rest. Touch and event are
    // the dispatcher's, valid for the call only.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer() = default;
    bool init() override;
};

} // namespace engine
