#include "engine/nodes/MenuItem.h"

#include <new>

namespace engine {

MenuItem* MenuItem::create() {
    return create(MenuCallback());
}

MenuItem* MenuItem::create(const MenuCallback& callback) {
    return createAutoreleased(new (std::nothrow) MenuItem(),
                              [&](MenuItem* item) { return item->initWithCallback(callback); });
}

bool MenuItem::init() {
    return initWithCallback(MenuCallback());
}

bool MenuItem::initWithCallback(const MenuCallback& newCallback) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // An item's pictures and labels are its children and follow its fades and tints.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    callback = newCallback;
    return true;
}

void MenuItem::activate() {
    if (enabled && callback) {
        // The callback may drop the last other reference to this item (a popup closing).
        RefPtr<MenuItem> keep(this);
        MenuCallback run = callback;
        run(this);
    }
}

void MenuItem::selected() {
    selectedState = true;
}

void MenuItem::unselected() {
    selectedState = false;
}

void MenuItem::setEnabled(bool on) {
    enabled = on;
}

} // namespace engine
