/*
 * Keeps one menu item in its pressed look as the current choice by replacing the base menu's touch
 * handling. A touch presses a candidate in onTouchBegan; onTouchEnded activates it and records it
 * in chosenItem, while a cancelled touch or leaving the stage brings the old choice's look back.
 * chosenItem owns nothing and may outlive its item, so code that needs the item goes through
 * getChosenItem.
 */
#include "ui/RadioMenu.h"

#include "engine/base/Ref.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/nodes/MenuItem.h"

#include <algorithm>
#include <new>

RadioMenu* RadioMenu::create() {
    return createWithArray({});
}

RadioMenu* RadioMenu::createWithItems(engine::MenuItem* item, va_list args) {
    std::vector<engine::MenuItem*> items;
    // The arguments must end with a null pointer, or the loop reads past them. If `item` itself is
    // null, `args` is not read and the menu is empty.
    for (engine::MenuItem* next = item; next; next = va_arg(args, engine::MenuItem*)) {
        items.push_back(next);
    }
    return createWithArray(items);
}

RadioMenu* RadioMenu::createWithArray(const std::vector<engine::MenuItem*>& items) {
    return engine::createAutoreleased(new (std::nothrow) RadioMenu(),
                                      [&](RadioMenu* menu) { return menu->initWithArray(items); });
}

RadioMenu* RadioMenu::createWithItem(engine::MenuItem* item) {
    return createWithArray(untilNull({item}));
}

std::vector<engine::MenuItem*> RadioMenu::untilNull(const std::vector<engine::MenuItem*>& items) {
    return {items.begin(), std::find(items.begin(), items.end(), nullptr)};
}

engine::MenuItem* RadioMenu::getChosenItem() const {
    // An item removed from the menu is no longer a choice (and may be gone).
    const std::vector<engine::Node*>& children = getChildren();
    // The search compares addresses and does not dereference chosenItem, so it also works after
    // the item has been freed.
    const bool own =
        chosenItem && std::find(children.begin(), children.end(), chosenItem) != children.end();
    return own ? chosenItem : nullptr;
}

void RadioMenu::setSelectedItem(int index) {
    const std::vector<engine::MenuItem*> items = getItems();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        return;
    }
    engine::MenuItem* item = items[static_cast<std::size_t>(index)];
    engine::MenuItem* previous = getChosenItem();
    if (previous && previous != item) {
        previous->unselected();
    }
    // Only the look and the record change; unlike a tap, this does not activate the item, so its
    // callback does not run.
    item->selected();
    chosenItem = item;
}

void RadioMenu::showChosen() {
    if (engine::MenuItem* chosen = getChosenItem()) {
        chosen->selected();
    }
}

void RadioMenu::onEnter() {
    Menu::onEnter();
    const std::vector<engine::MenuItem*> items = getItems();
    // A choice made earlier with setSelectedItem is kept. If the chosen item has since been
    // removed, the first item takes over.
    if (!items.empty() && !getChosenItem()) {
        items.front()->selected();
        chosenItem = items.front();
    }
}

void RadioMenu::onExit() {
    // Read before the base call, which may end the touch and change the state.
    const bool tracking = state == State::TRACKING_TOUCH;
    Menu::onExit();
    if (tracking) {
        showChosen();
    }
}

bool RadioMenu::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    if (state != State::WAITING || !isEnabled() || !isShownWithAncestors()) {
        return false;
    }
    selectedItem = getItemForTouch(touch);
    if (!selectedItem) {
        return false;
    }
    state = State::TRACKING_TOUCH;
    selectedItem->selected();
    engine::MenuItem* chosen = getChosenItem();
    // Only the look moves to the candidate; chosenItem stays as it is until the touch ends, so
    // showChosen can restore it.
    if (chosen && chosen != selectedItem.get()) {
        chosen->unselected();
    }
    return true;
}

void RadioMenu::onTouchMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    // The item where the finger went down stays the candidate wherever the finger goes.
}

void RadioMenu::onTouchEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    if (state != State::TRACKING_TOUCH) {
        return;
    }
    // Set before the callback runs, so if the callback takes the menu off the stage, onExit finds
    // no touch to end.
    state = State::WAITING;
    // The callback may remove the item, the menu or the popup that holds them.
    engine::RefPtr<RadioMenu> keepMenu(this);
    engine::RefPtr<engine::MenuItem> item = std::move(selectedItem);
    selectedItem.reset();
    if (!item || item->getParent() != this) {
        showChosen(); // the candidate left the menu during the touch
        return;
    }
    item->activate();
    // Recorded after the callback, which therefore still sees the previous choice. If the callback
    // removed the item, the old record stays.
    if (item->getParent() == this) {
        chosenItem = item.get();
    }
}

void RadioMenu::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // The base call comes first because it may unselect the candidate, which can be the chosen
    // item itself.
    Menu::onTouchCancelled(touch, event);
    showChosen();
}
