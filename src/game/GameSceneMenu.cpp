// The menu bar: its six buttons, the panel that slides open, and the dispatch of the buttons.
#include "app/LocalizedString.h"
#include "app/SoundEngine.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItemSprite.h"
#include "engine/nodes/Sprite.h"
#include "game/GameScene.h"
#include "store/SettingsKeys.h"
#include "ui/TableWindow.h"

#include <cstdio>

namespace SK = SettingsKeys;

namespace {

constexpr int kMenuId = 1;
constexpr int kUndoId = 6;

struct MenuButton {
    int id;
    const char* image;
    const char* labelKey;
};

constexpr MenuButton kButtons[] = {
    {1, "menu_up", "t_menu"}, {2, "newgame", "t_newgame"}, {3, "difficuly", "t_theme"},
    {4, "score", "t_score"},  {5, "setting", "t_set"},     {6, "undo", "t_undo"},
};

// The panel sinks this far when closed.
constexpr float kPanelDrop = 8;
constexpr float kPanelFadeTime = 0.13f;
// The panel covers the bar and the head-up display above it.
constexpr float kPanelHeightOverBottom = 112;

std::string frameName(const char* format, const char* base) {
    char name[64];
    std::snprintf(name, sizeof name, format, base);
    return name;
}

} // namespace

void GameScene::createManu() {
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    const float x0 = 0.09f * w;
    const float step = (w - 2 * x0) / 5;

    engine::MenuItemSprite* items[7] = {};
    for (const MenuButton& button : kButtons) {
        auto* normal = engine::Sprite::createWithSpriteFrameName(frameName("%s.png", button.image));
        auto* pressed =
            engine::Sprite::createWithSpriteFrameName(frameName("%s2.png", button.image));
        auto* item = engine::MenuItemSprite::create(
            normal, pressed, [this](engine::Ref* sender) { menu_func(sender); });
        item->setTag(button.id);
        item->setAnchorPoint(engine::Vec2(0.5f, 0));
        item->setPosition(x0 + static_cast<float>(button.id - 1) * step, bottomMargin);
        if (auto* label = engine::Label::createWithTTF(LocalizedString(button.labelKey, nullptr),
                                                       fontFile, 20)) {
            label->setAnchorPoint(engine::Vec2(0.5f, 0));
            label->setPosition(50, 4);
            item->addChild(label);
        }
        items[button.id] = item;
    }

    auto* bar = engine::Menu::create(items[kUndoId], items[kMenuId]);
    bar->setPosition(0, 0);
    addChild(bar, kMenuBarZ);

    const engine::Color4B panelColor(50, 50, 50, TableWindow::getDefaultColor().a);
    auto* panel = engine::ColorLayer::create(panelColor, w, bottomMargin + kPanelHeightOverBottom);
    addChild(panel, kMenuPanelZ, kMenuPanelTag);
    auto* panelMenu = engine::Menu::create(items[2], items[3], items[4], items[5]);
    panelMenu->setPosition(0, 0);
    panel->addChild(panelMenu);

    if (SK::read(SK::menu_up)) {
        menuUp = true;
    } else {
        panel->setOpacity(0);
        panelMenu->setOpacity(0);
        panel->setPosition(0, -kPanelDrop);
        menuUp = false;
    }
}

void GameScene::menu_func(engine::Ref* sender) {
    if (auto* item = dynamic_cast<engine::Node*>(sender)) {
        handleMenuItem(item->getTag());
    }
}

void GameScene::handleMenuItem(int id) {
    // The buttons of a closed panel are there but do not react.
    if (!menuUp && id != kMenuId && id != kUndoId) {
        return;
    }
    // The button of the open popup keeps it open.
    if (getChildByTag(kPopupTag) != nullptr && id == lastMenuItem && id != kMenuId &&
        id != kUndoId) {
        return;
    }
    closeMenuDisplay();
    lastMenuItem = id;

    switch (id) {
    case 1:
        toggleMenuPanel();
        break;
    case 2:
        showNewGameWindow();
        break;
    case 3:
        showThemeWindow();
        break;
    case 4:
        showStatisticsWindow();
        break;
    case 5:
        showSettingsWindow();
        break;
    case 6:
        undo();
        break;
    default:
        break;
    }
}

void GameScene::toggleMenuPanel() {
    engine::Node* panel = getChildByTag(kMenuPanelTag);
    if (panel == nullptr) {
        return;
    }
    const bool closing = menuUp;
    if (enablesound) {
        SoundEngine::getInstance()->playEffect(closing ? "spo_ge_toranpu_dasu03.mp3"
                                                       : "sei_ge_sui01.mp3");
    }
    const std::uint8_t panelOpacity = closing ? 0 : TableWindow::getDefaultColor().a;
    const std::uint8_t childOpacity = closing ? 0 : 255;
    const float drop = closing ? -kPanelDrop : kPanelDrop;
    panel->runAction(
        engine::Spawn::create(engine::FadeTo::create(kPanelFadeTime, panelOpacity),
                              engine::MoveBy::create(kPanelFadeTime, engine::Vec2(0, drop))));
    for (engine::Node* child : panel->getChildren()) {
        child->runAction(engine::FadeTo::create(kPanelFadeTime, childOpacity));
    }
    if (closing) {
        closeMenuDisplay();
    }
    menuUp = !menuUp;
    SK::write(SK::menu_up, menuUp);
}

void GameScene::closeMenuDisplay() {
    while (engine::Node* popup = getChildByTag(kPopupTag)) {
        popup->setTag(0);
        if (auto* window = dynamic_cast<TableWindow*>(popup)) {
            window->fadeout_animation(true);
        } else {
            popup->removeFromParent();
        }
    }
}

// Entry points of the menu's popups, which come with the popup list window's rows.
void GameScene::showNewGameWindow() {}
void GameScene::showThemeWindow() {}
void GameScene::showStatisticsWindow() {}
void GameScene::showSettingsWindow() {}

// Entry point of the settings popup's rows, which comes with that popup.
void GameScene::selectRowAtIndex(TableWindow* /*window*/, long /*row*/) {}
