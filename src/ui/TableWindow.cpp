#include "ui/TableWindow.h"

#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"

#include <new>

namespace {

constexpr const char* kWindowImage = "window256white.png";
constexpr engine::Rect kWindowCenter{64, 64, 128, 128};
constexpr float kFadeSeconds = 0.13f;
constexpr float kSlideDistance = 8;

// Shared by every window; the playing-table scene sets them at its creation.
struct ClassSettings {
    std::string fontName;
    int fontSize = 31;
    engine::Color4B defaultColor{0, 0, 0, 0};
};

ClassSettings& classSettings() {
    static ClassSettings settings;
    return settings;
}

} // namespace

TableWindow* TableWindow::create(float width, float height) {
    auto* window = new (std::nothrow) TableWindow();
    if (!window || !window->initWindow()) {
        delete window;
        return nullptr;
    }
    window->autorelease();
    window->setContentSize(engine::Size(width, height));
    // The list view, once the window has one, is fitted to this size here
    // (adjustTableViewSize).
    return window;
}

bool TableWindow::initWindow() {
    if (!initWithFile(kWindowImage, kWindowCenter)) {
        return false;
    }
    const engine::Color4B& color = getDefaultColor();
    setOpacity(color.a);
    setColor(engine::Color3B{color.r, color.g, color.b});
    setCellHeight(getFontSize());
    setEnableHighlight(false);
    setEnableVariableCellHeight(false);
    // The list view of the rows is made here (makeTableView) once there is one.
    return true;
}

void TableWindow::setFontName(const std::string& name) {
    classSettings().fontName = name;
}

const std::string& TableWindow::getFontName() {
    return classSettings().fontName;
}

void TableWindow::setFontSize(int size) {
    classSettings().fontSize = size;
}

int TableWindow::getFontSize() {
    return classSettings().fontSize;
}

void TableWindow::setDefaultColor(const engine::Color4B& color) {
    classSettings().defaultColor = color;
}

const engine::Color4B& TableWindow::getDefaultColor() {
    return classSettings().defaultColor;
}

void TableWindow::fadeout_animation(bool remove) {
    const engine::Vec2 p = getPosition();
    // Each row's cell fades out alongside (its own fade-out of the same length) once the window
    // holds a list view.
    auto* hide = engine::Spawn::create(
        engine::FadeOut::create(kFadeSeconds),
        engine::MoveTo::create(kFadeSeconds, engine::Vec2(p.x, p.y - kSlideDistance)));
    if (remove) {
        runAction(engine::Sequence::create(hide, engine::RemoveSelf::create(true)));
    } else {
        runAction(hide);
    }
}
