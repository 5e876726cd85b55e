/*
 * Turns touches on a group of menu items into highlighting and one activation. The menu registers
 * a touch listener at init, and its handlers switch between a waiting and a tracking state, with
 * selectedItem holding the highlighted item, or nothing while the finger is off the items. A touch
 * is accepted only in the waiting state, so a second finger cannot start another selection. The
 * align methods work apart from this and lay the items out around the menu's origin.
 */
#include "engine/nodes/Menu.h"

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/nodes/MenuItem.h"

#include <cassert>
#include <new>

namespace engine {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createAutoreleased(new (std::nothrow) Menu(),
                              [&](Menu* menu) { return menu->initWithArray(items); });
}

Menu* Menu::createWithItem(MenuItem* item) {
    // A null item gives an empty menu, because untilFirstNull stops before it and addChild never
    // sees the null.
    return createWithArray(untilFirstNull({item}));
}

std::vector<MenuItem*> Menu::untilFirstNull(const std::vector<MenuItem*>& items) {
    std::vector<MenuItem*> kept;
    for (MenuItem* item : items) {
        if (!item) {
            break;
        }
        kept.push_back(item);
    }
    return kept;
}

Menu::~Menu() = default;

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) {
        return false;
    }
    // Fading or tinting a menu reaches its items.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    const Size visible = Director::getInstance()->getVisibleSize();
    // Layer::init ignores the anchor for positioning, so the menu's own (0, 0) lands here: with a
    // 960 by 640 area it is at (480, 320) in the parent, and item positions count from there.
    setPosition(Vec2(visible.width / 2, visible.height / 2));
    int z = 0;
    for (MenuItem* item : items) {
        // Rising z puts a later item above an earlier one, and getItemForTouch meets it first.
        addChild(item, z++);
    }

    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas hold a bare this; Node's cleanup and destructor both remove the listeners
    // registered for this target.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
    touchListener = listener;
    return true;
}

std::vector<MenuItem*> Menu::getItems() const {
    std::vector<MenuItem*> items;
    for (Node* child : getChildren()) {
        if (auto* item = dynamic_cast<MenuItem*>(child)) {
            items.push_back(item);
        }
    }
    return items;
}

bool Menu::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch) {
    const Vec2 location = touch->getLocation();
    // The reverse walk finds the topmost item only if the children are in drawing order.
    sortAllChildren();
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        const Vec2 local = item->convertToNodeSpace(location);
        if (Rect(Vec2(), item->getContentSize()).containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::onExit() {
    // The highlight is dropped when the menu leaves mid-touch, or the state could stay at tracking
    // and refuse touches after a return.
    cancelTracking();
    Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (state != State::WAITING || !enabled || !isShownWithAncestors()) {
        return false;
    }
    selectedItem = getItemForTouch(touch);
    if (!selectedItem) {
        return false;
    }
    state = State::TRACKING_TOUCH;
    selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (state != State::TRACKING_TOUCH) {
        return;
    }
    // The finger may slide off, which leaves nothing selected while tracking goes on, and slide
    // back to select again.
    MenuItem* current = getItemForTouch(touch);
    if (current == selectedItem) {
        return;
    }
    if (selectedItem) {
        selectedItem->unselected();
    }
    selectedItem = current;
    if (selectedItem) {
        selectedItem->selected();
    }
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    if (state != State::TRACKING_TOUCH) {
        return;
    }
    state = State::WAITING;
    // The callback may remove the item, the menu or the whole popup that holds them.
    RefPtr<Menu> keepMenu(this);
    RefPtr<MenuItem> item = std::move(selectedItem);
    selectedItem.reset();
    if (item) {
        item->unselected();
        // An item removed from the menu during the touch is unselected but not activated.
        if (item->getParent() == this) {
            item->activate();
        }
    }
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    cancelTracking();
}

void Menu::cancelTracking() {
    if (state != State::TRACKING_TOUCH) {
        return;
    }
    state = State::WAITING;
    if (selectedItem) {
        selectedItem->unselected();
        selectedItem.reset();
    }
}

namespace {

// An item's extent in the menu's space along one axis, scale included.
float extentX(const MenuItem* item) {
    return item->getContentSize().width * item->getScaleX();
}
float extentY(const MenuItem* item) {
    return item->getContentSize().height * item->getScaleY();
}

} // namespace

void Menu::alignItemsHorizontally() {
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const std::vector<MenuItem*> items = getItems();
    if (items.empty()) {
        return;
    }
    // n items have n - 1 gaps; the empty case returned above, where size() - 1 would wrap around.
    float total = padding * static_cast<float>(items.size() - 1);
    for (const MenuItem* item : items) {
        total += extentX(item);
    }
    float left = -total / 2;
    for (MenuItem* item : items) {
        const float width = extentX(item);
        // Widths 100 and 60 with padding 10 total 170, so left starts at -85; with centred anchors
        // the items go to x = -35 and 55, and the row ends at 85.
        item->setPosition(Vec2(left + item->getAnchorPoint().x * width, 0));
        left += width + padding;
    }
}

void Menu::alignItemsVertically() {
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const std::vector<MenuItem*> items = getItems();
    if (items.empty()) {
        return;
    }
    float total = padding * static_cast<float>(items.size() - 1);
    for (const MenuItem* item : items) {
        total += extentY(item);
    }
    float top = total / 2;
    for (MenuItem* item : items) {
        const float height = extentY(item);
        // Heights 40 and 20 with padding 10 total 70, so top starts at 35; with centred anchors
        // the items go to y = 15 and -25, the first one highest.
        item->setPosition(Vec2(0, top - height + item->getAnchorPoint().y * height));
        top -= height + padding;
    }
}

} // namespace engine
