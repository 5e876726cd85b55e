#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Event;
class EventListener;
class EventListenerCustom;
class Node;

// Delivers events to listeners. Listeners registered with a scene-graph priority belong to a
// node: they hear events only while the node is on stage and not paused, in front-most-drawn
// order (the node drawn last hears first), and they go away when the node is cleaned up. A
// hidden node (or one under a hidden ancestor) still hears touches, in the place it would be
// drawn: each handler decides whether it takes a touch while it is not shown.
// Listeners with a fixed priority are heard in ascending priority: negative ones before every
// scene-graph listener, positive ones after. A touch claimed by a swallowing one-by-one listener
// reaches no other listener.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);   // retained
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority); // retained
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(class EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace engine
