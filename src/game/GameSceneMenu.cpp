// The menu bar: its six buttons, the panel that slides open, and the dispatch of the buttons.
#include "app/LocalizedString.h"
#include "app/ShadowRenderTexture.h"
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
#include "ui/MyGamesWindow.h"
#include "ui/RadioMenu.h"
#include "ui/TableWindow.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace SK = SettingsKeys;

namespace {

// Builds the six-button menu bar with its sliding panel and opens the popups those buttons lead
// to. A tap arrives through menu_func at handleMenuItem, which filters it by menuUp and
// lastMenuItem, closes the current popup and calls the function for the button's tag. Every popup
// added here carries kPopupTag, so closeMenuDisplay can find it without a stored pointer. Choices
// made in the popups are written to the settings store, and most also change a member or the table
// at once. createManu has to run first, because the panel is later looked up by its tag.
constexpr int kMenuId = 1;
constexpr int kUndoId = 6;

// The id serves three purposes: the tag that handleMenuItem switches on, the slot in createManu's
// items array, and the place in the row counted from 1. Changing one id therefore affects all
// three.
struct MenuButton {
    int id;
    const char* image;
    const char* labelKey;
};

// The image is a base name from which two frames are made: "score" gives "score.png" for the
// normal look and "score2.png" for the pressed one. The last string is a localization key, not the
// text shown.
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
    // snprintf cuts a name longer than 63 characters instead of writing past the buffer.
    char name[64];
    std::snprintf(name, sizeof name, format, base);
    return name;
}

} // namespace

void GameScene::createManu() {
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    const float x0 = 0.09f * w;
    // Six buttons leave five gaps between the first and last centres. With w = 640, x0 is 57.6 and
    // step is 104.96, so button 6 stands at 582.4, as far from the right edge as button 1 is from
    // the left.
    const float step = (w - 2 * x0) / 5;

    // Indexed directly by button id, 1 to 6; slot 0 stays null.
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

    // Menu and undo sit in a menu of their own, outside the panel, so they stay visible and usable
    // while the panel is closed. The other four are children of the panel and move with it.
    auto* bar = engine::Menu::create(items[kUndoId], items[kMenuId]);
    bar->setPosition(0, 0);
    addChild(bar, kMenuBarZ);

    const engine::Color4B panelColor(50, 50, 50, TableWindow::getDefaultColor().a);
    auto* panel = engine::ColorLayer::create(panelColor, w, bottomMargin + kPanelHeightOverBottom);
    addChild(panel, kMenuPanelZ, kMenuPanelTag);
    auto* panelMenu = engine::Menu::create(items[2], items[3], items[4], items[5]);
    panelMenu->setPosition(0, 0);
    panel->addChild(panelMenu);

    // Restores the state that toggleMenuPanel stored last time, without animation or sound.
    if (SK::read(SK::menu_up)) {
        menuUp = true;
    } else {
        // These must be the same values the closing animation ends on. The opening one moves the
        // panel up by kPanelDrop relative to where it is, so a panel starting at 0 would end 8 too
        // high.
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

// Decides whether a tap counts, closes whatever popup is open, then dispatches. Menu and undo are
// exempt from both early returns, so they work with the panel closed and also dismiss an open
// popup.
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
    // Comes before the dispatch so that the new popup is not closed by it and two tagged popups do
    // not stand together.
    closeMenuDisplay();
    // Stays set while one popup leads to another: the reset question opened from the settings
    // still belongs to button 5, so tapping that button again leaves the question open.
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

// Slides and fades the panel to its other state and stores that state. Does nothing if createManu
// has not added the panel yet.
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
    // The panel goes back to the translucent alpha of the table windows, while the menu on it goes
    // to full opacity. Hence two targets, and a separate fade for the children below.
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
    // Flipped at once, not when the animation ends, so handleMenuItem already ignores the panel's
    // buttons while they are still fading out.
    menuUp = !menuUp;
    SK::write(SK::menu_up, menuUp);
}

// Dismisses every child tagged kPopupTag: table windows fade out, any other node is removed
// immediately. With no popup open it does nothing, so it may be called repeatedly.
void GameScene::closeMenuDisplay() {
    while (engine::Node* popup = getChildByTag(kPopupTag)) {
        // A fading window can remain a child for a while. Without clearing its tag, the loop would
        // find the same window again and never finish, and a later lookup would take it for an
        // open popup.
        popup->setTag(0);
        if (auto* window = dynamic_cast<TableWindow*>(popup)) {
            window->fadeout_animation(true);
        } else {
            popup->removeFromParent();
        }
    }
}

namespace {

// Opacity of a settings check mark that is off.
constexpr std::uint8_t kCheckOff = 26;
constexpr int kRowFontSize = 31;
constexpr int kThemeCount = 4;
constexpr float kThemeCellHeight = 125;
constexpr float kCheckHeight = 36;
// The notice stands this far above the open panel and leaves after kNoticeSeconds.
constexpr float kNoticeGap = 30;
constexpr float kNoticeSeconds = 2.5f;
constexpr const char* kNoticeName = "changeDif";

std::string numbered(const char* format, int i) {
    char name[64];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

// Makes the mark at the side of a settings row. An option that is off keeps a faint mark instead
// of none, so setCheck can later switch it by opacity alone. Returns null if the sprite cannot be
// made.
engine::Sprite* checkMark(bool on) {
    engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("checkmark.png");
    if (mark) {
        const engine::Size size = mark->getContentSize();
        // Width and height are scaled separately to give a square of 36: a 72 by 48 frame gets 0.5
        // and 0.75. An empty size is skipped to avoid dividing by zero.
        if (size.width > 0 && size.height > 0) {
            mark->setScale(kCheckHeight / size.width, kCheckHeight / size.height);
        }
        mark->setOpacity(on ? 255 : kCheckOff);
    }
    return mark;
}

// A check mark kCheckHeight tall on screen, on `picture` at the fraction `where` of its size;
// `parentScale` is the picture's own scale, which the mark undoes.
void addCheckMark(engine::Node* picture, float where, float parentScale) {
    engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("checkmark.png");
    if (picture == nullptr || mark == nullptr) {
        return;
    }
    const float h = mark->getContentSize().height;
    if (h > 0) {
        // Dividing by the parent's scale cancels it. A mark 72 high on a picture scaled by 0.5
        // gets 36 / 72 / 0.5 = 1, and the picture then shrinks it to 36.
        mark->setScale(kCheckHeight / h / parentScale);
    }
    const engine::Size size = picture->getContentSize();
    mark->setPosition(size.width * where, size.height * where);
    picture->addChild(mark);
    picture->setCascadeOpacityEnabled(true);
}

// A row of the theme popup: its name at the top left, the radio menu of four pictures below.
engine::Node* themeRow(const engine::Size& cell, const char* nameKey, RadioMenu* choices,
                       float padding, int chosen, const std::string& font) {
    auto* row = engine::Node::create();
    row->setContentSize(cell);
    if (choices) {
        choices->setContentSize(engine::Size(0, 0));
        choices->setPosition(cell.width * 0.5f, 45);
        choices->alignItemsHorizontallyWithPadding(padding);
        // Stored choices count from 1, the radio menu's items from 0.
        choices->setSelectedItem(chosen - 1);
        row->addChild(choices);
    }
    if (auto* label =
            engine::Label::createWithTTF(LocalizedString(nameKey, nullptr), font, kRowFontSize)) {
        label->setAnchorPoint(engine::Vec2(0, 1));
        label->setPosition(0, cell.height);
        row->addChild(label);
    }
    // Switched off and on so that the row takes its new children into account.
    row->setCascadeOpacityEnabled(false);
    row->setCascadeOpacityEnabled(true);
    return row;
}

// A null mark is accepted, since selectRowAtIndex passes on whatever side node the row has.
void setCheck(engine::Node* mark, bool on) {
    if (mark) {
        mark->setOpacity(on ? 255 : kCheckOff);
    }
}

// Does nothing when the node is null or not a label, because the cast then yields null.
void setText(engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        label->setString(text);
    }
}

// Any value other than 0 names the left side.
std::string sideName(int deckpos) {
    return LocalizedString(deckpos != 0 ? "left" : "right", nullptr);
}

} // namespace

// Asks before the current game is dropped. Yes leads to startNewGame, no only closes the question.
void GameScene::showNewGameWindow() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    TableWindow* window = TableWindow::create(480, 0.2f * visible.height);
    if (window == nullptr) {
        return;
    }
    window->setPosition(0.5f * visible.width, 0.38f * visible.height);
    // After 6 moves a new game counts the current one as played.
    const bool counted = historyCount > 5 && !clear;
    window->addTextCell(LocalizedString(counted ? "newgame2" : "newgame1", nullptr), fontFile,
                        kRowFontSize);
    window->addYesNoCell([this](engine::Ref*) { startNewGame(); },
                         [this](engine::Ref*) { closeMenuDisplay(); });
    // Row 0 is the question and row 1 the answers. The first child of the answers fades out and in
    // over a two-second cycle, for as long as the window lives.
    if (engine::Node* row = window->getMainNode(1); row && !row->getChildren().empty()) {
        row->getChildren().front()->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeOut::create(1), engine::FadeIn::create(1))));
    }
    window->setContentHeightAutomatically();
    addChild(window, kPopupZ, kPopupTag);
    window->fadein_animation();
}

// Builds two rows of pictures, card-table backgrounds and card backs, with the stored choice
// preselected. Each item's tag is its picture number from 1 to 4, which changeBackground and
// changeCardStyle write to the store as it is.
void GameScene::showThemeWindow() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    TableWindow* window = TableWindow::create(486, 0.46f * visible.height);
    if (window == nullptr) {
        return;
    }
    window->setPosition(0.5f * visible.width, 0.5f * visible.height);
    window->setCellHeight(static_cast<long>(kThemeCellHeight));
    const engine::Size cell = window->cellSizeForTable(window->getTableView());

    std::vector<engine::MenuItem*> backgrounds;
    std::vector<engine::MenuItem*> backs;
    for (int i = 1; i <= kThemeCount; ++i) {
        const std::string file = numbered("s_nbg%d.png", i);
        // The same file is loaded twice because a node can have only one parent, and the chosen
        // look carries a check mark that the normal one must not show.
        engine::Sprite* normal = engine::Sprite::create(file);
        engine::Sprite* chosen = engine::Sprite::create(file);
        addCheckMark(chosen, 0.5f, 1);
        if (normal && chosen) {
            auto* item = engine::MenuItemSprite::create(
                normal, chosen, [this](engine::Ref* sender) { changeBackground(sender); });
            item->setTag(i);
            backgrounds.push_back(item);
        }

        const std::string frame = numbered("ura%d.png", i);
        engine::Sprite* back = engine::Sprite::createWithSpriteFrameName(frame);
        engine::Sprite* backChosen = engine::Sprite::createWithSpriteFrameName(frame);
        if (back && backChosen && back->getContentSize().width > 0 &&
            back->getContentSize().height > 0) {
            const engine::Size size = back->getContentSize();
            // Both looks are brought to 60 by 90 whatever the frame's size: a 120 by 180 frame is
            // scaled by 0.5 each way. This must precede addCheckMark, which is given the resulting
            // scale.
            for (engine::Sprite* picture : {back, backChosen}) {
                picture->setScale(60 / size.width, 90 / size.height);
            }
            addCheckMark(backChosen, 0.9f, backChosen->getScaleY());
            auto* item = engine::MenuItemSprite::create(
                back, backChosen, [this](engine::Ref* sender) { changeCardStyle(sender); });
            item->setTag(i);
            backs.push_back(item);
        }
    }
    window->addCell(themeRow(cell, "backdrop", RadioMenu::createWithArray(backgrounds), 14,
                             SK::read(SK::bgnum), fontFile));
    window->addCell(themeRow(cell, "backstyle", RadioMenu::createWithArray(backs), 24,
                             SK::read(SK::uranum), fontFile));
    window->setContentHeightAutomatically();
    addChild(window, kPopupZ, kPopupTag);
    window->fadein_animation();
}

// Lists the options with their current values. The order of the rows is a contract with
// selectRowAtIndex, which knows a row only by its index from 0 to 8, so a row added or moved here
// needs the same change there.
void GameScene::showSettingsWindow() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    TableWindow* window = TableWindow::create(0.62f * visible.width, 0.46f * visible.height);
    if (window == nullptr) {
        return;
    }
    window->setPosition(0.5f * visible.width, 0.5f * visible.height);
    window->setEnableHighlight(true);
    window->setDelegate(this);
    auto text = [](const char* key) { return LocalizedString(key, nullptr); };
    window->addTextCell(text("s_mekuri"), SK::read(SK::draw3) ? "3" : "1", fontFile, kRowFontSize);
    window->addTextCell(text("s_deckpos"), sideName(SK::read(SK::deckpos)), fontFile, kRowFontSize);
    window->addTextCell(text("s_showtime"), checkMark(showtime), fontFile, kRowFontSize);
    window->addTextCell(text("s_showscore"), checkMark(showscore), fontFile, kRowFontSize);
    window->addTextCell(text("s_automove"), checkMark(enableautomove), fontFile, kRowFontSize);
    window->addTextCell(text("s_sound"), checkMark(enablesound), fontFile, kRowFontSize);
    window->addTextCell(text("s_usemekurib"), checkMark(SK::read(SK::usedeckbutton)), fontFile,
                        kRowFontSize);
    window->addTextCell(text("s_reset"), fontFile, kRowFontSize);
    window->addTextCell(text("s_app"), fontFile, kRowFontSize);
    window->setContentHeightAutomatically();
    addChild(window, kPopupZ, kPopupTag);
    window->fadein_animation();
}

// Called with the index of a row from showSettingsWindow. Toggles start from the stored value,
// write its opposite and then update the row's side node in place, so the popup stays open. Rows 7
// and 8 replace the popup with another window instead.
void GameScene::selectRowAtIndex(TableWindow* window, long row) {
    engine::Node* node = window ? window->getSideNode(row) : nullptr;
    switch (row) {
    case 0: {
        // The game in progress keeps its mode; the next deal reads the new one.
        const bool was = SK::read(SK::draw3);
        SK::write(SK::draw3, !was);
        setText(node, was ? "1" : "3");
        showAfterChangeDifLabel();
        break;
    }
    case 1:
        // The label shows what changeDeckPos returns.
        setText(node, sideName(changeDeckPos()));
        break;
    case 2:
        showtime = !SK::read(SK::showtime);
        SK::write(SK::showtime, showtime);
        setCheck(node, showtime);
        break;
    case 3:
        showscore = !SK::read(SK::showscore);
        SK::write(SK::showscore, showscore);
        setCheck(node, showscore);
        break;
    case 4:
        enableautomove = !SK::read(SK::enableautomove);
        SK::write(SK::enableautomove, enableautomove);
        setCheck(node, enableautomove);
        break;
    case 5:
        enablesound = !SK::read(SK::enablesound);
        SK::write(SK::enablesound, enablesound);
        setCheck(node, enablesound);
        // Effects and card sounds fall silent together.
        SoundEngine::getInstance()->setSEEnabled(enablesound);
        CardSprite::setMute(!enablesound);
        break;
    case 6: {
        const bool was = SK::read(SK::usedeckbutton);
        SK::write(SK::usedeckbutton, !was);
        setCheck(node, !was);
        // The stored flag was just inverted, so an earlier value of false means the button is now
        // wanted. Otherwise it is removed, if it exists, after the shadow layer has been told to
        // drop it.
        if (!was) {
            showDeckbutton();
        } else if (engine::Node* deckButton = getChildByTag(kDeckButtonTag)) {
            if (shadowLayer) {
                shadowLayer->deleteNode(deckButton);
            }
            deckButton->removeFromParentAndCleanup(true);
        }
        break;
    }
    case 7:
        showAskScoreResetWindow();
        break;
    case 8:
        closeMenuDisplay();
        MyGamesWindow::showWindow(this, kPopupZ, kPopupTag);
        break;
    default:
        break;
    }
    SK::flush();
}

// Ignores a tap on the background already in use. The new number is written before showBackground,
// which takes no argument and can learn of it only from the store.
void GameScene::changeBackground(engine::Ref* item) {
    auto* node = dynamic_cast<engine::Node*>(item);
    if (node == nullptr || node->getTag() == SK::read(SK::bgnum)) {
        return;
    }
    SK::write(SK::bgnum, node->getTag());
    SK::flush();
    showBackground();
}

// Stores the new card back first, then has the cards refresh their images. Tapping the current
// style again changes nothing.
void GameScene::changeCardStyle(engine::Ref* item) {
    auto* node = dynamic_cast<engine::Node*>(item);
    if (node == nullptr || node->getTag() == SK::read(SK::uranum)) {
        return;
    }
    SK::write(SK::uranum, node->getTag());
    SK::flush();
    // Only the stock and the tableau hold face-down cards.
    for (CardSprite* card : deck) {
        card->changeImage();
    }
    for (CardList& pile : lines) {
        for (CardSprite* card : pile) {
            card->changeImage();
        }
    }
}

// Tells the player that a changed draw mode does not affect the game in progress. The name acts as
// a guard: toggling the row several times while the notice is up does not stack further notices.
void GameScene::showAfterChangeDifLabel() {
    if (getChildByName(kNoticeName) != nullptr) {
        return;
    }
    TableWindow* window = TableWindow::create(520, 500);
    if (window == nullptr) {
        return;
    }
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    window->setAnchorPoint(engine::Vec2(0.5f, 0));
    // The anchor is the bottom centre, so this is the height of the lower edge: bottomMargin + 112
    // + 30. The notice therefore grows upwards and clears the open panel.
    window->setPosition(0.5f * w, bottomMargin + kPanelHeightOverBottom + kNoticeGap);
    window->addTextCell(LocalizedString("changed_dif", nullptr), fontFile, kRowFontSize);
    window->setContentHeightAutomatically();
    window->setName(kNoticeName);
    // No popup tag: closing the popups leaves the notice.
    addChild(window, kPopupZ);
    window->fadein_animation();
    // The window runs this sequence itself, so the captured pointer is used only while the window
    // exists.
    window->runAction(engine::Sequence::create(
        engine::DelayTime::create(kNoticeSeconds),
        engine::CallFunc::create([window] { window->fadeout_animation(true); })));
}
