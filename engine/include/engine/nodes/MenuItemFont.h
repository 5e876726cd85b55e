#pragma once

#include "engine/nodes/MenuItemLabel.h"

#include <string>

namespace engine {

// A text menu item: a TrueType label in the class-wide font and size, which a scene sets once
// for all text items it makes from then on.
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& text,
                                const MenuCallback& callback = MenuCallback());

    // Used by items created afterwards; existing items keep theirs.
    static void setFontName(const std::string& fontFile);
    static const std::string& getFontName();
    static void setFontSize(int size);
    static int getFontSize();

protected:
    MenuItemFont() = default;
    virtual bool initWithString(const std::string& text, const MenuCallback& callback);
};

} // namespace engine
