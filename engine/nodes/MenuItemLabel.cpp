/*
 * Wraps a node as a menu item that changes scale while pressed and colour while disabled. The
 * label is a child placed at the item's corner and gives the item its content size, which is what
 * Menu tests touches against. The zoomed flag and unselectedScale pair up selected() and
 * unselected(), and enabledColor keeps the label's colour for the return from disabled.
 */
#include "engine/nodes/MenuItemLabel.h"

#include "engine/nodes/Label.h"

#include <cassert>
#include <new>

namespace engine {

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    return createAutoreleased(new (std::nothrow) MenuItemLabel(), [&](MenuItemLabel* item) {
        return item->initWithLabel(label, callback);
    });
}

bool MenuItemLabel::initWithLabel(Node* newLabel, const MenuCallback& callback) {
    if (!initWithCallback(callback)) {
        return false;
    }
    setLabel(newLabel);
    return true;
}

void MenuItemLabel::setLabel(Node* newLabel) {
    if (newLabel == label) {
        return;
    }
    // Checked before the old label goes, so a refused one leaves the item as it was.
    if (newLabel && newLabel->getParent()) {
        assert(false && "MenuItemLabel: the label already has a parent");
        return;
    }
    if (label) {
        removeChild(label, true);
    }
    label = newLabel;
    if (label) {
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(0, 0));
        addChild(label);
        enabledColor = label->getColor();
        if (!isEnabled()) {
            label->setColor(disabledColor);
        }
    }
    setContentSize(label ? label->getContentSize() : Size());
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* asLabel = dynamic_cast<Label*>(label)) {
        asLabel->setString(text);
        setContentSize(asLabel->getContentSize());
    }
}

void MenuItemLabel::activate() {
    if (isEnabled()) {
        // Back to the resting size before the callback, which may move or reuse the item.
        unselected();
        MenuItem::activate();
    }
}

void MenuItemLabel::selected() {
    if (!isEnabled()) {
        return;
    }
    MenuItem::selected();
    // A repeated call must not take the zoomed scale for the resting one, or unselected() would
    // restore the wrong size.
    if (!zoomed) {
        zoomed = true;
        unselectedScale = getScaleX();
        setScale(unselectedScale * kSelectedZoom);
    }
}

void MenuItemLabel::unselected() {
    // No enabled test here: an item disabled while pressed still has to return to its resting
    // scale.
    MenuItem::unselected();
    if (zoomed) {
        zoomed = false;
        setScale(unselectedScale);
    }
}

void MenuItemLabel::setEnabled(bool enabled) {
    // A second disable would otherwise save disabledColor as enabledColor and lose the real
    // colour.
    if (enabled == isEnabled()) {
        return;
    }
    if (label) {
        if (enabled) {
            label->setColor(enabledColor);
        } else {
            enabledColor = label->getColor();
            label->setColor(disabledColor);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace engine
