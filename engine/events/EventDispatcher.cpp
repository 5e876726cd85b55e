#include "engine/events/EventDispatcher.h"

#include "engine/app/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerScroll.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventScroll.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace engine {

// Registered listeners live in one list in order of registration. A dispatch works on its own
// snapshot of that list, holding a reference to each listener, so handlers may add or remove
// listeners freely: an added listener is heard from the next dispatch on, a removed one is
// skipped at once (its handler may belong to a node that is going away).
struct EventDispatcher::Impl {
    std::vector<RefPtr<EventListener>> listeners;
    bool enabled = true;

    void add(EventListener* listener);
    void unregister(EventListener* listener);
    template <typename Pred>
    void removeIf(Pred pred);
    template <typename Fn>
    void forTarget(Node* target, bool recursive, Fn fn);
    std::vector<RefPtr<EventListener>> orderedListeners(const Event& event) const;
    void dispatchTouch(EventTouch* event, const std::vector<RefPtr<EventListener>>& ordered);
};

namespace {

bool isHeard(const EventListener& listener) {
    return listener.isRegistered() && listener.isEnabled() && !listener.isPaused();
}

bool matches(const EventListener& listener, const Event& event) {
    switch (event.getType()) {
    case Event::Type::TOUCH:
        return listener.getType() == EventListener::Type::TOUCH_ONE_BY_ONE;
    case Event::Type::CUSTOM:
        return listener.getType() == EventListener::Type::CUSTOM &&
               static_cast<const EventListenerCustom&>(listener).getEventName() ==
                   static_cast<const EventCustom&>(event).getEventName();
    case Event::Type::SCROLL:
        return listener.getType() == EventListener::Type::SCROLL;
    case Event::Type::KEYBOARD:
        return listener.getType() == EventListener::Type::KEYBOARD;
    }
    return false;
}

// How many of a node's children are drawn before it: those of negative z.
int ownSlot(Node* node) {
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    return static_cast<int>(std::find_if(children.begin(), children.end(),
                                         [](const Node* c) { return c->getLocalZOrder() >= 0; }) -
                            children.begin());
}

// When a node is drawn, as a path from `scene`: at each level the index of the next node among
// its parent's children (by z and then arrival), ending with the number of the node's own
// children of negative z, which are drawn before it. Paths compare as the nodes' drawing order
// does: a parent's path is a prefix of those of its children drawn after it, and more than those
// of its children drawn before it. Empty when the node is not under `scene`. Hidden nodes have
// the path they would be drawn at: visibility is for the handlers to judge (a list ignores the
// end of a touch while hidden, a menu refuses a touch under a hidden popup), not for the
// dispatcher. Only the listeners' ancestors are read: a drag dispatches a touch every frame.
std::vector<int> drawPath(Node* node, const Node* scene) {
    std::vector<int> path{ownSlot(node)};
    for (Node* child = node; child != scene; child = child->getParent()) {
        Node* parent = child->getParent();
        if (!parent) {
            return {};
        }
        parent->sortAllChildren();
        const std::vector<Node*>& siblings = parent->getChildren();
        path.push_back(static_cast<int>(std::find(siblings.begin(), siblings.end(), child) -
                                        siblings.begin()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

void EventDispatcher::Impl::add(EventListener* listener) {
    listener->registered = true;
    listeners.emplace_back(listener);
}

void EventDispatcher::Impl::unregister(EventListener* listener) {
    listener->registered = false;
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches.clear();
    }
}

template <typename Pred>
void EventDispatcher::Impl::removeIf(Pred pred) {
    // Listeners are released only after the list is consistent again: a release may destroy a
    // listener whose handler owns the last reference to something that removes listeners.
    std::vector<RefPtr<EventListener>> removed;
    auto keep = std::stable_partition(listeners.begin(), listeners.end(),
                                      [&](const RefPtr<EventListener>& l) { return !pred(*l); });
    for (auto it = keep; it != listeners.end(); ++it) {
        unregister(it->get());
        removed.push_back(std::move(*it));
    }
    listeners.erase(keep, listeners.end());
}

template <typename Fn>
void EventDispatcher::Impl::forTarget(Node* target, bool recursive, Fn fn) {
    for (const RefPtr<EventListener>& listener : listeners) {
        if (listener->node == target) {
            fn(*listener);
        }
    }
    if (recursive) {
        for (Node* child : target->getChildren()) {
            forTarget(child, true, fn);
        }
    }
}

std::vector<RefPtr<EventListener>>
EventDispatcher::Impl::orderedListeners(const Event& event) const {
    std::vector<RefPtr<EventListener>> before;     // negative fixed priorities
    std::vector<RefPtr<EventListener>> sceneGraph; // by node
    std::vector<RefPtr<EventListener>> after;      // positive fixed priorities
    for (const RefPtr<EventListener>& listener : listeners) {
        if (!matches(*listener, event)) {
            continue;
        }
        if (listener->node) {
            sceneGraph.push_back(listener);
        } else if (listener->fixedPriority < 0) {
            before.push_back(listener);
        } else {
            after.push_back(listener);
        }
    }
    auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        return a->fixedPriority < b->fixedPriority;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<RefPtr<EventListener>> ordered = std::move(before);
    if (!sceneGraph.empty()) {
        // Only nodes of the running scene are on stage.
        std::vector<std::pair<std::vector<int>, RefPtr<EventListener>>> onStage;
        if (Node* scene = Director::getInstance()->getRunningScene()) {
            for (RefPtr<EventListener>& listener : sceneGraph) {
                if (std::vector<int> path = drawPath(listener->node, scene); !path.empty()) {
                    onStage.emplace_back(std::move(path), std::move(listener));
                }
            }
        }
        // The node drawn last is the front-most and hears first.
        std::stable_sort(onStage.begin(), onStage.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& entry : onStage) {
            ordered.push_back(std::move(entry.second));
        }
    }
    ordered.insert(ordered.end(), after.begin(), after.end());
    return ordered;
}

void EventDispatcher::Impl::dispatchTouch(EventTouch* event,
                                          const std::vector<RefPtr<EventListener>>& ordered) {
    const EventTouch::EventCode code = event->getEventCode();
    const bool lifting =
        code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
    for (Touch* touch : event->getTouches()) {
        for (const RefPtr<EventListener>& entry : ordered) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
            if (code == EventTouch::EventCode::BEGAN) {
                if (!isHeard(*listener) || !listener->onTouchBegan) {
                    continue;
                }
                event->currentTarget = listener->node;
                const bool claimed = listener->onTouchBegan(touch, event);
                if (claimed && listener->isRegistered() && !listener->isClaimed(touch)) {
                    listener->claimedTouches.emplace_back(touch);
                }
                if (claimed && listener->swallowTouches) {
                    break;
                }
            } else {
                if (!listener->isClaimed(touch)) {
                    continue;
                }
                // Kept alive by the snapshot while the claim goes away before the handler runs.
                RefPtr<Touch> keep(touch);
                if (lifting) {
                    auto& claims = listener->claimedTouches;
                    claims.erase(std::remove_if(claims.begin(), claims.end(),
                                                [touch](const RefPtr<Touch>& claimed) {
                                                    return claimed.get() == touch;
                                                }),
                                 claims.end());
                }
                if (isHeard(*listener)) {
                    event->currentTarget = listener->node;
                    auto& handler = code == EventTouch::EventCode::MOVED ? listener->onTouchMoved
                                    : code == EventTouch::EventCode::ENDED
                                        ? listener->onTouchEnded
                                        : listener->onTouchCancelled;
                    if (handler) {
                        handler(touch, event);
                    }
                }
                if (listener->swallowTouches) {
                    break;
                }
            }
            if (event->isStopped()) {
                break;
            }
        }
        if (lifting) {
            // A lifted finger is claimed by nobody any more, including listeners that could not
            // hear its end (off stage, paused or disabled).
            for (const RefPtr<EventListener>& listener : listeners) {
                if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
                    auto& claims =
                        static_cast<EventListenerTouchOneByOne*>(listener.get())->claimedTouches;
                    claims.erase(std::remove_if(claims.begin(), claims.end(),
                                                [touch](const RefPtr<Touch>& claimed) {
                                                    return claimed.get() == touch;
                                                }),
                                 claims.end());
                }
            }
        }
        if (event->isStopped()) {
            break;
        }
    }
    event->currentTarget = nullptr;
}

EventDispatcher::EventDispatcher()
    : impl(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node &&
           "EventDispatcher: a scene-graph listener needs a listener and a node");
    if (!listener || !node) {
        return;
    }
    assert(!listener->isRegistered() && "EventDispatcher: listener is already registered");
    if (listener->isRegistered()) {
        return;
    }
    listener->node = node;
    listener->fixedPriority = 0;
    listener->paused = !node->isRunning();
    impl->add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener,
                                                        int fixedPriority) {
    assert(listener && "EventDispatcher: null listener");
    assert(fixedPriority != 0 && "EventDispatcher: fixed priority 0 is the scene graph's");
    if (!listener || fixedPriority == 0) {
        return;
    }
    assert(!listener->isRegistered() && "EventDispatcher: listener is already registered");
    if (listener->isRegistered()) {
        return;
    }
    listener->node = nullptr;
    listener->fixedPriority = fixedPriority;
    listener->paused = false;
    impl->add(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) {
        return;
    }
    impl->removeIf([listener](const EventListener& l) { return &l == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) {
        return;
    }
    std::vector<const Node*> targets;
    auto collect = [&targets](auto& self, const Node* node, bool deep) -> void {
        targets.push_back(node);
        if (deep) {
            for (const Node* child : node->getChildren()) {
                self(self, child, true);
            }
        }
    };
    collect(collect, target, recursive);
    impl->removeIf([&targets](const EventListener& l) {
        return l.getAssociatedNode() &&
               std::find(targets.begin(), targets.end(), l.getAssociatedNode()) != targets.end();
    });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    impl->removeIf([&eventName](const EventListener& l) {
        return l.getType() == EventListener::Type::CUSTOM &&
               static_cast<const EventListenerCustom&>(l).getEventName() == eventName;
    });
}

void EventDispatcher::removeAllEventListeners() {
    impl->removeIf([](const EventListener&) { return true; });
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (target) {
        impl->forTarget(target, recursive, [](EventListener& l) { l.paused = true; });
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (target) {
        impl->forTarget(target, recursive, [](EventListener& l) { l.paused = false; });
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !impl->enabled) {
        return;
    }
    const std::vector<RefPtr<EventListener>> ordered = impl->orderedListeners(*event);
    if (event->getType() == Event::Type::TOUCH) {
        impl->dispatchTouch(static_cast<EventTouch*>(event), ordered);
        return;
    }
    for (const RefPtr<EventListener>& entry : ordered) {
        if (!isHeard(*entry)) {
            continue;
        }
        event->currentTarget = entry->getAssociatedNode();
        if (event->getType() == Event::Type::SCROLL) {
            if (auto& onScroll = static_cast<EventListenerScroll&>(*entry).onScroll) {
                onScroll(static_cast<EventScroll*>(event));
            }
        } else if (event->getType() == Event::Type::KEYBOARD) {
            auto* key = static_cast<EventKeyboard*>(event);
            auto& listener = static_cast<EventListenerKeyboard&>(*entry);
            if (auto& heard = key->isPressed() ? listener.onKeyPressed : listener.onKeyReleased) {
                heard(key->getKeyCode(), key);
            }
        } else if (auto& onCustom = static_cast<EventListenerCustom&>(*entry).onCustomEvent) {
            onCustom(static_cast<EventCustom*>(event));
        }
        if (event->isStopped()) {
            break;
        }
    }
    event->currentTarget = nullptr;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::setEnabled(bool enabled) {
    impl->enabled = enabled;
}

bool EventDispatcher::isEnabled() const {
    return impl->enabled;
}

} // namespace engine
