#pragma once

#include "engine/base/Ref.h"
#include "engine/nodes/Layer.h"

#include <vector>

namespace engine {

class EventListenerTouchOneByOne;
class MenuItem;

// A layer of tappable menu items (its children; other children are only drawn). It hears touches
// through a swallowing one-by-one listener with its own scene-graph priority, so a menu drawn above
// another node hears first. A touch that begins on an enabled, visible item (front-most first) is
// claimed and selects it; while the finger moves the selection follows the item under it (none when
// off every item); when the finger lifts on an item, that item is unselected and activated; a
// cancelled touch only unselects. A touch is refused while the menu is disabled, invisible, has
// an invisible ancestor, or is already tracking another finger.
//
// A menu cascades colour and opacity to its items, so a fade of the menu reaches them.
//
// Like any layer it is the visible area's size with its position at the screen's centre by
// default; games usually place it at (0, 0) or give it zero size and place it by its centre.
// Subclasses (a radio group) override the touch handlers and use the touch state below.
class Menu : public Layer {
public:
    static Menu* create();
    // The items in order (any menu-item pointers); the list stops at the first null, so a
    // trailing nullptr is allowed.
    template <typename... More>
    static Menu* create(MenuItem* item, More... more) {
        std::vector<MenuItem*> items{item, static_cast<MenuItem*>(more)...};
        return createWithArray(untilFirstNull(items));
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);
    ~Menu() override;

    // A disabled menu claims no touch; items keep their own flags.
    virtual void setEnabled(bool enabled) { this->enabled = enabled; }
    bool isEnabled() const { return enabled; }

    // A row centred on the menu's origin: each item's anchor on y = 0, `padding` units between
    // neighbouring items' extents (their scale included).
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // A column centred on the origin, the first item on top.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);

    // The items in order of arrival (children that are not items are left out).
    std::vector<MenuItem*> getItems() const;

    // Leaving the stage ends a touch in progress as a cancel would.
    void onExit() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    static constexpr float kDefaultPadding = 5;

protected:
    enum class State { WAITING, TRACKING_TOUCH };

    Menu() = default;
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);
    // The front-most enabled, visible item under the touch, or null.
    virtual MenuItem* getItemForTouch(Touch* touch);
    // True when this menu and all its ancestors are visible.
    bool isShownWithAncestors() const;

    State state = State::WAITING;
    // The item under the finger during a touch, retained while it is (an item removed during
    // the touch is not activated).
    RefPtr<MenuItem> selectedItem;

private:
    // Unselects the item under the finger and waits for the next touch.
    void cancelTracking();
    static std::vector<MenuItem*> untilFirstNull(const std::vector<MenuItem*>& items);

    bool enabled = true;
    RefPtr<EventListenerTouchOneByOne> touchListener;
};

} // namespace engine
