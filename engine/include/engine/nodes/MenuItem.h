#pragma once

#include "engine/nodes/Node.h"

#include <functional>

namespace engine {

class MenuItem;

// What a menu item does when tapped; it receives the item.
using MenuCallback = std::function<void(MenuItem* item)>;

// One tappable entry of a Menu: a callback, an enabled flag and a selected (pressed) state. The
// menu selects an item while a finger is on it and activates it when the finger lifts there.
// Subclasses show the states (MenuItemSprite, MenuItemLabel). The anchor is the centre; the hit
// area is the content rectangle. Items cascade colour and opacity to their children.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);

    // Runs the callback with this item, when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selectedState; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    void setCallback(const MenuCallback& callback) { this->callback = callback; }

    // The content rectangle in the parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem() = default;
    bool init() override;
    virtual bool initWithCallback(const MenuCallback& callback);

private:
    MenuCallback callback;
    bool enabled = true;
    bool selectedState = false;
};

} // namespace engine
