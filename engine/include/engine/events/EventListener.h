#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// What hears events. A listener is registered with the event dispatcher either for a node
// (scene-graph priority: heard in the node's drawing order, front-most first, while the node is
// on stage and not paused) or with a fixed priority. The dispatcher keeps the registration, the
// node link and the paused state; the owner of the listener only switches it on and off.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, CUSTOM, SCROLL, KEYBOARD };

    Type getType() const { return type; }

    // A disabled listener stays registered but hears nothing.
    void setEnabled(bool enabled) { this->enabled = enabled; }
    bool isEnabled() const { return enabled; }

    bool isRegistered() const { return registered; }
    // Paused while its node is off stage or paused; set by the dispatcher only.
    bool isPaused() const { return paused; }
    // The node whose drawing order sets the priority, or null for a fixed priority. Not owned:
    // the node removes its listeners when it is cleaned up.
    Node* getAssociatedNode() const { return node; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return fixedPriority; }

protected:
    explicit EventListener(Type type)
        : type(type) {}

private:
    friend class EventDispatcher;

    Type type;
    bool enabled = true;
    bool registered = false;
    bool paused = false;
    Node* node = nullptr; // not owned
    int fixedPriority = 0;
};

} // namespace engine
