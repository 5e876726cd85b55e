#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that happened, handed by the event dispatcher to the listeners that match it. An
// event lives for one dispatch; listeners must not keep it.
class Event : public Ref {
public:
    enum class Type { TOUCH, CUSTOM, SCROLL, KEYBOARD };

    explicit Event(Type type)
        : type(type) {}

    Type getType() const { return type; }

    // No further listener hears this event (nor, for a touch event, any of its other touches).
    void stopPropagation() { stopped = true; }
    bool isStopped() const { return stopped; }

    // The node of the listener now being called; null for fixed-priority listeners. Not owned.
    Node* getCurrentTarget() const { return currentTarget; }

private:
    friend class EventDispatcher;

    Type type;
    bool stopped = false;
    Node* currentTarget = nullptr; // not owned
};

} // namespace engine
