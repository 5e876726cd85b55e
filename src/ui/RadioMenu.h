#pragma once

#include "engine/nodes/Menu.h"

#include <cstdarg>
#include <vector>

namespace engine {
class MenuItem;
}

// A menu of mutually exclusive choices: the chosen item stays in its selected (pressed) look
// until another item is tapped. The theme popup uses two, for the table background and the card
// back; each item's pressed picture carries a check mark.
//
// A tap chooses the item where the finger went down, wherever it lifts; tapping the chosen item
// runs its callback again. A touch is refused while the menu tracks another finger, is disabled,
// is hidden or has a hidden ancestor (its popup), or begins outside every item.
class RadioMenu : public engine::Menu {
public:
    static RadioMenu* create();
    // The items in order; the list stops at the first null, so a trailing nullptr is allowed.
    template <typename... More>
    static RadioMenu* create(engine::MenuItem* item, More... more) {
        std::vector<engine::MenuItem*> items{item, static_cast<engine::MenuItem*>(more)...};
        return createWithArray(untilNull(items));
    }
    // `item` and then the items of `args` up to the first null.
    static RadioMenu* createWithItems(engine::MenuItem* item, va_list args);
    static RadioMenu* createWithArray(const std::vector<engine::MenuItem*>& items);
    static RadioMenu* createWithItem(engine::MenuItem* item);

    // Shows the item at `index` chosen (a stored choice, before the menu is shown); indices
    // outside the items change nothing. A previously chosen item goes back to its normal look.
    void setSelectedItem(int index);
    // The chosen item, one of this menu's own items, or null.
    engine::MenuItem* getChosenItem() const;

    // Without a choice yet, the first item is chosen on entering the stage.
    void onEnter() override;
    // Ending a touch early (leaving the stage) keeps the chosen item in its chosen look.
    void onExit() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    RadioMenu() = default;

private:
    static std::vector<engine::MenuItem*> untilNull(const std::vector<engine::MenuItem*>& items);
    // Puts the chosen item back in its chosen look after a touch that chose nothing.
    void showChosen();

    engine::MenuItem* chosenItem = nullptr; // one of the children; not owned
};
