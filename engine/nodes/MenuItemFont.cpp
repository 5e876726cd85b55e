/*
 * Makes text menu items from a font name and size shared by the whole program. Both are read when
 * an item's label is built, so a later setFontName or setFontSize affects only items created after
 * it.
 */
#include "engine/nodes/MenuItemFont.h"

#include "engine/nodes/Label.h"

#include <cassert>
#include <new>

namespace engine {
namespace {

// The defaults before a scene sets its own: no font (labels report it), the engine's size.
std::string& defaultFontName() {
    // A local static is built at first use, so it is ready even for a call during static
    // initialisation.
    static std::string name;
    return name;
}

int& defaultFontSize() {
    static int size = 32;
    return size;
}

} // namespace

MenuItemFont* MenuItemFont::create(const std::string& text, const MenuCallback& callback) {
    return createAutoreleased(new (std::nothrow) MenuItemFont(), [&](MenuItemFont* item) {
        return item->initWithString(text, callback);
    });
}

bool MenuItemFont::initWithString(const std::string& text, const MenuCallback& callback) {
    Label* label =
        Label::createWithTTF(text, defaultFontName(), static_cast<float>(defaultFontSize()));
    return label && initWithLabel(label, callback);
}

void MenuItemFont::setFontName(const std::string& fontFile) {
    defaultFontName() = fontFile;
}

const std::string& MenuItemFont::getFontName() {
    return defaultFontName();
}

void MenuItemFont::setFontSize(int size) {
    if (size <= 0) {
        // With asserts compiled out, a size of 0 or less leaves the previous one in force.
        assert(false && "MenuItemFont: the font size must be positive");
        return;
    }
    defaultFontSize() = size;
}

int MenuItemFont::getFontSize() {
    return defaultFontSize();
}

} // namespace engine
