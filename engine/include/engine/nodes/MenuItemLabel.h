#pragma once

#include "engine/nodes/MenuItem.h"

#include <string>

namespace engine {

// A menu item shown by a label (or any node): the label is the item's child at its origin and
// the item takes the label's content size. While selected the item grows by a fifth about its
// centre; while disabled the label shows in the disabled colour.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const MenuCallback& callback = MenuCallback());

    void setLabel(Node* label);
    Node* getLabel() const { return label; } // retained as a child; may be null
    // Sets the text when the label is a Label; the item follows its new size.
    void setString(const std::string& text);

    void setDisabledColor(const Color3B& color) { disabledColor = color; }
    const Color3B& getDisabledColor() const { return disabledColor; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;
    virtual bool initWithLabel(Node* label, const MenuCallback& callback);

private:
    static constexpr float kSelectedZoom = 1.2f;

    Node* label = nullptr;
    Color3B disabledColor{126, 126, 126};
    Color3B enabledColor;      // the label's colour before it was disabled
    float unselectedScale = 1; // the item's scale before it was selected
    bool zoomed = false;
};

} // namespace engine
