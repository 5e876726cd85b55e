#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <unordered_map>
#include <vector>

namespace engine {

// Actions are filed per target, targets in order of their first action, actions in order of
// arrival. Stepping or releasing an action can re-enter the manager (a call stops actions, a
// released action lets the last reference to a node go, whose destructor stops that node's
// actions), so while any operation is under way removals only empty their slot, and the lists are
// compacted when the outermost operation ends. The stepping action is retained for the length of
// its step. Actions added during `update` are marked fresh: they are first stepped next frame.
struct ActionManager::Impl {
    struct Slot {
        Action* action = nullptr; // one reference; null once removed
        bool fresh = false;       // added during the running update
    };
    struct Element {
        Node* target = nullptr; // not owned
        std::vector<Slot> slots;
        bool paused = false;
        std::size_t live = 0; // slots holding an action
    };

    std::vector<std::unique_ptr<Element>> elements;
    std::unordered_map<const Node*, Element*> byTarget;
    bool updating = false;
    int busy = 0; // operations under way, nested ones included

    // Marks an operation for its scope and compacts when the outermost one ends.
    struct Busy {
        explicit Busy(Impl& impl)
            : impl(impl) {
            ++impl.busy;
        }
        ~Busy() {
            if (--impl.busy == 0) {
                impl.compact();
            }
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        Impl& impl;
    };

    Element* find(const Node* target) const {
        const auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Empties a slot: the action is stopped (so a composite in the middle of its step makes no
    // further change) and released.
    void clearSlot(Element& element, Slot& slot) {
        Action* action = slot.action;
        slot.action = nullptr;
        --element.live;
        action->stop();
        action->release();
    }

    // Drops empty slots and elements; only when no operation is under way.
    void compact() {
        for (auto& element : elements) {
            std::erase_if(element->slots, [](const Slot& slot) { return !slot.action; });
            for (Slot& slot : element->slots) {
                slot.fresh = false;
            }
        }
        std::erase_if(elements, [this](const std::unique_ptr<Element>& element) {
            if (element->live > 0) {
                return false;
            }
            byTarget.erase(element->target);
            return true;
        });
    }
};

ActionManager::ActionManager()
    : impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    // Unfile everything first: a released action may run code that calls back in here.
    std::vector<Action*> actions;
    for (auto& element : impl->elements) {
        for (Impl::Slot& slot : element->slots) {
            if (slot.action) {
                actions.push_back(slot.action);
            }
        }
    }
    impl->elements.clear();
    impl->byTarget.clear();
    for (Action* action : actions) {
        action->release();
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && "ActionManager: null action");
    assert(target && "ActionManager: null target");
    if (!action || !target) {
        return;
    }
    // A running action has a target until it is stopped; one object cannot run twice at once.
    assert(!action->getTarget() && "ActionManager: action already running");
    if (action->getTarget()) {
        return;
    }
    Impl::Element* element = impl->find(target);
    if (!element) {
        auto created = std::make_unique<Impl::Element>();
        created->target = target;
        element = created.get();
        impl->byTarget.emplace(target, element);
        impl->elements.push_back(std::move(created));
    }
    // A target without running actions takes the caller's pause state; otherwise it keeps its own.
    if (element->live == 0) {
        element->paused = paused;
    }
    action->retain();
    element->slots.push_back({action, impl->updating});
    ++element->live;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    const Impl::Busy busy(*impl);
    Impl::Element* element = impl->find(action->getOriginalTarget());
    if (!element) {
        return;
    }
    for (Impl::Slot& slot : element->slots) {
        if (slot.action == action) {
            impl->clearSlot(*element, slot);
            break;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    const Impl::Busy busy(*impl);
    assert(tag != Action::INVALID_TAG && "ActionManager: removing by the invalid tag");
    Impl::Element* element = impl->find(target);
    if (tag == Action::INVALID_TAG || !element) {
        return;
    }
    for (Impl::Slot& slot : element->slots) {
        if (slot.action && slot.action->getTag() == tag) {
            impl->clearSlot(*element, slot);
            break;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    const Impl::Busy busy(*impl);
    assert(tag != Action::INVALID_TAG && "ActionManager: removing by the invalid tag");
    Impl::Element* element = impl->find(target);
    if (tag == Action::INVALID_TAG || !element) {
        return;
    }
    // Index loops throughout: releasing an action may run code that adds to the list.
    for (std::size_t i = 0; i < element->slots.size(); ++i) {
        Impl::Slot& slot = element->slots[i];
        if (slot.action && slot.action->getTag() == tag) {
            impl->clearSlot(*element, slot);
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    const Impl::Busy busy(*impl);
    Impl::Element* element = impl->find(target);
    if (!element) {
        return;
    }
    for (std::size_t i = 0; i < element->slots.size(); ++i) {
        Impl::Slot& slot = element->slots[i];
        if (slot.action) {
            impl->clearSlot(*element, slot);
        }
    }
}

void ActionManager::removeAllActions() {
    const Impl::Busy busy(*impl);
    for (std::size_t e = 0; e < impl->elements.size(); ++e) {
        Impl::Element& element = *impl->elements[e];
        for (std::size_t i = 0; i < element.slots.size(); ++i) {
            Impl::Slot& slot = element.slots[i];
            if (slot.action) {
                impl->clearSlot(element, slot);
            }
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    assert(tag != Action::INVALID_TAG && "ActionManager: looking up the invalid tag");
    const Impl::Element* element = impl->find(target);
    if (tag == Action::INVALID_TAG || !element) {
        return nullptr;
    }
    for (const Impl::Slot& slot : element->slots) {
        if (slot.action && slot.action->getTag() == tag) {
            return slot.action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Impl::Element* element = impl->find(target);
    return element ? element->live : 0;
}

double ActionManager::getQuietTime() const {
    double quiet = std::numeric_limits<double>::infinity();
    for (const auto& element : impl->elements) {
        if (element->paused) {
            continue;
        }
        for (const Impl::Slot& slot : element->slots) {
            if (slot.action) {
                quiet = std::min(quiet, slot.action->getQuietTime());
            }
        }
    }
    return quiet;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const auto& element : impl->elements) {
        count += element->live;
    }
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Element* element = impl->find(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Element* element = impl->find(target)) {
        element->paused = false;
    }
}

void ActionManager::update(float dt) {
    assert(!impl->updating && "ActionManager: update re-entered");
    if (impl->updating) {
        return;
    }
    const Impl::Busy busy(*impl);
    impl->updating = true;
    // Elements and slots added during the loop are appended; indices stay valid, references into
    // the vectors do not, so every access goes through the index again after a step.
    for (std::size_t e = 0; e < impl->elements.size(); ++e) {
        Impl::Element* element = impl->elements[e].get();
        for (std::size_t i = 0; i < element->slots.size() && !element->paused; ++i) {
            Action* action = element->slots[i].action;
            if (!action || element->slots[i].fresh) {
                continue;
            }
            action->retain();
            action->step(dt);
            // Still in its slot unless the step removed it (the slot is then empty).
            if (element->slots[i].action == action && action->isDone()) {
                impl->clearSlot(*element, element->slots[i]);
            }
            action->release();
        }
    }
    impl->updating = false;
}

} // namespace engine
