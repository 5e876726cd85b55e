/*
 * Checks the table's menu bar, its sliding panel and the popups opened from it, in a scene stepped
 * frame by frame. A test presses a button through handleMenuItem or taps a world position, steps
 * until the fades are over, then looks at the scene's children by tag or name and at the stored
 * settings. Panel buttons need an open panel, so the helpers open it first when the stored menu_up
 * says it is closed. Reloading the store before a read shows whether a value was flushed. A
 * derived fixture adds a software renderer and measures brightness in the drawn picture.
 */
#include "TablePlay.h"
#include "app/LocalizedString.h"
#include "app/SoundEngine.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItemSprite.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/storage/UserDefault.h"
#include "ui/MyGamesWindow.h"
#include "ui/RadioMenu.h"
#include "ui/TableWindow.h"
#include "ui/list/TableViewCell.h"

#include <algorithm>
#include <memory>

namespace table_testing {
namespace {

namespace SK = SettingsKeys;

// The helpers look the panel, buttons and popups up in `table` on each call and keep no pointers,
// so they still work after startScene has put a new scene there.
class MenuTest : public PlayFixture {
protected:
    engine::Node* panel() const { return table->getChildByTag(GameScene::kMenuPanelTag); }

    // The button of that id, in the bar or on the panel.
    engine::MenuItemSprite* button(int id) const {
        // Buttons are items of a Menu that is a direct child of the table or of the panel, so two
        // holders and one level of menus are enough. The panel must exist: its children are read
        // without a null check.
        for (engine::Node* holder : {static_cast<engine::Node*>(table), panel()}) {
            for (engine::Node* child : holder->getChildren()) {
                if (auto* menu = dynamic_cast<engine::Menu*>(child)) {
                    for (engine::MenuItem* item : menu->getItems()) {
                        if (item->getTag() == id) {
                            return dynamic_cast<engine::MenuItemSprite*>(item);
                        }
                    }
                }
            }
        }
        // An id found in neither place gives null, as does an item that is not a MenuItemSprite; a
        // test that is not sure of the button asserts on the result first.
        return nullptr;
    }

    // Held by the caller too, so that a popup can be looked at after its fade-out removed it.
    engine::RefPtr<TableWindow> openPopup() {
        engine::RefPtr<TableWindow> popup(TableWindow::create(200, 200));
        popup->setPosition(360, 640);
        // The popup tag is what makes the scene take this window for its open popup, although no
        // button opened it.
        table->addChild(popup.get(), GameScene::kPopupZ, GameScene::kPopupTag);
        return popup;
    }
    // Closing takes the tag away at once, while the window stays a child until its fade-out ends.
    // So the tag tells open from closing, and the parent tells whether the window is gone.
    bool isOpen(TableWindow* popup) const { return popup->getTag() == GameScene::kPopupTag; }

    // Null when no popup is open, and also when the node with the popup tag is not a TableWindow.
    TableWindow* shownPopup() const {
        return dynamic_cast<TableWindow*>(table->getChildByTag(GameScene::kPopupTag));
    }
    // Opens the panel unless it is open and the popup of button `id`, and waits for both to
    // have faded in.
    TableWindow* openThroughPanel(int id) {
        // A press on a closed panel's button is ignored, so the panel has to open first. Pressing
        // button 1 when it is already open would close it, hence the look at the stored state.
        if (!SK::read(SK::menu_up)) {
            table->handleMenuItem(1);
            stepFor(0.2f);
        }
        table->handleMenuItem(id);
        stepFor(0.2f);
        return shownPopup();
    }
    // A real tap at the middle of a row of `window`.
    void tapRow(TableWindow* window, long row) {
        // The row's content node sits directly in its cell. A failed assertion here leaves this
        // helper but not the calling test, which goes on without the tap.
        engine::Node* cell = window->getMainNode(row)->getParent();
        ASSERT_NE(dynamic_cast<TableViewCell*>(cell), nullptr) << "row " << row << " not shown";
        const engine::Size size = window->tableCellSizeForIndex(window->getTableView(), row);
        // Half the row's size is a point in the cell's own space; converting it to world space
        // makes the tap land right wherever the popup and its list stand.
        tap(cell->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        step();
    }
    // A real tap on the radio item tagged `tag` of the theme popup's row.
    void tapThemeItem(TableWindow* window, long row, int tag) {
        RadioMenu* radio = nullptr;
        for (engine::Node* child : window->getMainNode(row)->getChildren()) {
            // Keeps the first RadioMenu among the row's children; once one is found, the later
            // children are passed over.
            radio = radio ? radio : dynamic_cast<RadioMenu*>(child);
        }
        ASSERT_NE(radio, nullptr);
        engine::Node* item = radio->getChildByTag(tag);
        ASSERT_NE(item, nullptr);
        // The item's position is given in the space of its parent, the radio menu, so the
        // conversion goes through the menu and not through the item.
        tap(radio->convertToWorldSpace(item->getPosition()));
        step();
    }
    static std::string text(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        // A null node or one of another type gives this marker text, so a comparison fails with a
        // readable message instead of a crash.
        return label ? label->getString() : "<no label>";
    }
    // Values written but not flushed are lost on this read.
    static void dropUnflushed() { engine::UserDefault::getInstance()->reload(); }
};

TEST_F(MenuTest, TheBarHoldsSixLabelledButtonsAndAClosedPanel) {
    // The 40 comes back below as the buttons' y and in the panel's height of 40 + 112, so a layout
    // that ignored it would fail.
    startScene(40);
    const float w = kWidth;
    const float x0 = 0.09f * w;
    const char* keys[] = {"t_menu", "t_newgame", "t_theme", "t_score", "t_set", "t_undo"};
    for (int id = 1; id <= 6; ++id) {
        engine::MenuItemSprite* item = button(id);
        ASSERT_NE(item, nullptr) << id;
        // Six buttons leave five equal gaps between margins of 0.09 w. Button 3, for example,
        // stands at 0.09 w + 2 x 0.82 w / 5 = 0.418 w, and button 6 at 0.91 w.
        EXPECT_FLOAT_EQ(item->getPositionX(), x0 + static_cast<float>(id - 1) * (w - 2 * x0) / 5);
        EXPECT_FLOAT_EQ(item->getPositionY(), 40);
        EXPECT_EQ(item->getAnchorPoint(), engine::Vec2(0.5f, 0));
        EXPECT_NE(item->getNormalImage(), item->getSelectedImage());
        engine::Label* label = nullptr;
        for (engine::Node* child : item->getChildren()) {
            if (auto* l = dynamic_cast<engine::Label*>(child)) {
                label = l;
            }
        }
        ASSERT_NE(label, nullptr) << id;
        EXPECT_EQ(label->getString(), LocalizedString(keys[id - 1], nullptr));
        EXPECT_EQ(label->getPosition(), engine::Vec2(50, 4));
        // Menu and undo are always there; the four others live on the panel.
        const bool onBar = id == 1 || id == 6;
        // An item's parent is its Menu, so the node that holds the button is one level further up.
        EXPECT_EQ(item->getParent()->getParent(),
                  onBar ? static_cast<engine::Node*>(table) : panel())
            << id;
    }
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->getLocalZOrder(), GameScene::kMenuPanelZ);
    EXPECT_EQ(button(1)->getParent()->getLocalZOrder(), GameScene::kMenuBarZ);
    EXPECT_EQ(panel()->getContentSize(), engine::Size(w, 40 + 112));
    // Closed means 8 units below the open place and fully transparent; the panel stays a child of
    // the table all the while.
    EXPECT_EQ(panel()->getPosition(), engine::Vec2(0, -8));
    EXPECT_EQ(panel()->getOpacity(), 0);
}

TEST_F(MenuTest, MenuButtonSlidesThePanelOpenAndClosedWithItsSounds) {
    // Empties the list of played sounds, so that the comparisons below see just the sound of each
    // press.
    takePlayedSounds();
    table->handleMenuItem(1);
    stepFor(0.2f);
    EXPECT_EQ(panel()->getPosition(), engine::Vec2(0, 0));
    // The panel fades in to the alpha of the window colour, while the menu on it goes to full
    // opacity.
    EXPECT_EQ(panel()->getOpacity(), TableWindow::getDefaultColor().a);
    EXPECT_EQ(button(2)->getParent()->getOpacity(), 255);
    EXPECT_TRUE(SK::read(SK::menu_up));
    EXPECT_EQ(takePlayedSounds(), std::vector<std::string>{"sei_ge_sui01.mp3"});

    table->handleMenuItem(1);
    stepFor(0.2f);
    EXPECT_EQ(panel()->getPosition(), engine::Vec2(0, -8));
    EXPECT_EQ(panel()->getOpacity(), 0);
    EXPECT_FALSE(SK::read(SK::menu_up));
    EXPECT_EQ(takePlayedSounds(), std::vector<std::string>{"spo_ge_toranpu_dasu03.mp3"});

    // A new table shows the panel as it was last left.
    table->handleMenuItem(1);
    // Nothing waits for the slide before the scene is replaced: the new table must go by the
    // stored state, not by how far the old panel had moved.
    startScene();
    EXPECT_EQ(panel()->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(panel()->getOpacity(), TableWindow::getDefaultColor().a);
}

// Tapping the menu button again while the panel still slides turns it back from where it is;
// however often that happens, the panel comes to rest exactly at its open or closed place.
TEST_F(MenuTest, MenuButtonTappedMidSlideLeavesThePanelOnItsRestPlace) {
    // The button's anchor is the middle of its bottom edge, so its bare position lies on the
    // border; 20 units up is inside it.
    const engine::Vec2 menuButton = button(1)->getPosition() + engine::Vec2(0, 20);
    // At 60 frames a second the taps come about 0.017, 0.05 and 0.083 s apart, which catches the
    // slide at different points.
    for (int framesBetween : {1, 3, 5}) {
        // Each round is one opening and one closing, so the eight taps end on closed. Repeating
        // them lets a small error per reversal add up until it shows.
        for (int round = 0; round < 4; ++round) {
            tap(menuButton); // opens
            step(framesBetween);
            tap(menuButton); // closes before the opening is over
            step(framesBetween);
        }
        stepFor(0.3f);
        // Compared without a tolerance on purpose: a slide that moved by an offset from wherever
        // it was interrupted would end beside the rest place.
        EXPECT_EQ(panel()->getPosition(), engine::Vec2(0, -8))
            << "y " << panel()->getPositionY() << " after taps every " << framesBetween
            << " frames";
        EXPECT_EQ(panel()->getOpacity(), 0);
    }
    // Three taps, an odd number, so the same check is made for the open place.
    tap(menuButton);
    step(2);
    tap(menuButton);
    step(2);
    tap(menuButton);
    stepFor(0.3f);
    EXPECT_EQ(panel()->getPosition(), engine::Vec2(0, 0)) << "y " << panel()->getPositionY();
    EXPECT_EQ(panel()->getOpacity(), TableWindow::getDefaultColor().a);
    EXPECT_TRUE(SK::read(SK::menu_up));
}

// The table drawn by the headless software renderer, one pixel per scene unit.
class MenuPictureTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The picture has the size of the scene, which lets brightestGreyOver use world
        // coordinates as pixel positions.
        renderer = engine::sdl::SdlRenderer::createHeadless(static_cast<int>(kWidth),
                                                            static_cast<int>(kHeight));
        // If no renderer could be made, this fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(renderer);
        director().setRenderer(renderer.get());
    }
    void TearDown() override {
        // The director holds a plain pointer, so it has to let go before the renderer is
        // destroyed. The reset comes last, so the renderer still exists while the base class tears
        // the scene down.
        director().setRenderer(nullptr);
        MenuTest::TearDown();
        renderer.reset();
    }

    // The brightest grey (the least of red, green and blue) drawn over the button's box: its
    // caption is white text, so a button drawn at full strength reaches near 255.
    int brightestGreyOver(const engine::MenuItem* item) const {
        const engine::Image frame = renderer->readPixels();
        const engine::Rect box = item->getBoundingBox();
        // The bounding box is in the space of the item's parent, the menu, and the panel may have
        // moved that, so its corner is converted to world space.
        const engine::Vec2 low = item->getParent()->convertToWorldSpace(box.origin);
        // Stays 0 when the box lies wholly outside the picture.
        int brightest = 0;
        for (int x = static_cast<int>(low.x); x < static_cast<int>(low.x + box.size.width); ++x) {
            for (int y = static_cast<int>(low.y); y < static_cast<int>(low.y + box.size.height);
                 ++y) {
                if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
                    continue;
                }
                // Scene y grows upwards and image rows run downwards: y = 0 reads row height - 1,
                // the last one.
                const engine::Color4B c = frame.pixelAt(x, frame.height - 1 - y);
                // Taking the least channel keeps strong colours from passing for white: pure red
                // (255, 0, 0) counts as 0, a near-white (230, 240, 250) as 230.
                brightest = std::max(brightest, static_cast<int>(std::min({c.r, c.g, c.b})));
            }
        }
        return brightest;
    }

    // Owned here; the director only borrows it between SetUp and TearDown.
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
};

// The open panel is a translucent dark bar, but its four buttons are drawn as brightly as the
// two buttons that are always there: the bar's alpha and colour stay with the bar. Closing the
// panel still fades the buttons out, through their menu.
TEST_F(MenuPictureTest, OpenPanelShowsItsButtonsAtFullStrengthOnTheTranslucentBar) {
    table->handleMenuItem(1);
    stepFor(0.2f);
    // Without a translucent bar the checks below would prove nothing, so the test stops here if
    // the bar is not at its own alpha.
    ASSERT_EQ(panel()->getDisplayedOpacity(), TableWindow::getDefaultColor().a);
    // The menu button is the yardstick, since it is not on the panel. The check against 200 makes
    // sure that its caption was drawn at all.
    const int barButton = brightestGreyOver(button(1));
    EXPECT_GT(barButton, 200);
    for (int id = 2; id <= 5; ++id) {
        engine::MenuItemSprite* item = button(id);
        EXPECT_EQ(item->getDisplayedOpacity(), 255) << id;
        // Displayed colour includes what is inherited, so white means that the bar's tint did not
        // reach the button.
        EXPECT_EQ(item->getDisplayedColor(), engine::Color3B::WHITE) << id;
        // Allows a little for different captions: with 250 on the menu button, 240 is still enough
        // here.
        EXPECT_GE(brightestGreyOver(item), barButton - 10) << id;
    }

    table->handleMenuItem(1);
    stepFor(0.2f);
    for (int id = 2; id <= 5; ++id) {
        // Looks at the item's pictures and caption, not at the item, because the fade starts at
        // the menu and has to pass down through the item to them.
        for (engine::Node* shown : button(id)->getChildren()) {
            EXPECT_EQ(shown->getDisplayedOpacity(), 0) << id;
        }
        // Not compared with 0, as whatever lies behind the faded button is still in the picture.
        EXPECT_LT(brightestGreyOver(button(id)), 100) << id;
    }
}

// Buttons of a closed panel do nothing; the button of the open popup keeps it; any other button
// closes it first.
TEST_F(MenuTest, ButtonsCloseThePopupExceptWhereTheyMustNot) {
    engine::RefPtr<TableWindow> popup = openPopup();
    for (int id : {2, 3, 4, 5}) {
        table->handleMenuItem(id);
        EXPECT_TRUE(isOpen(popup)) << id << " on the closed panel";
    }
    table->handleMenuItem(1);
    EXPECT_FALSE(isOpen(popup));

    popup = openPopup();
    // The panel is open since the press of button 1, so this press counts. The popup came from
    // openPopup and not from button 5, so it is closed.
    table->handleMenuItem(5);
    EXPECT_FALSE(isOpen(popup));
    popup = openPopup();
    // The scene now remembers 5 as the last button pressed, so this time the popup counts as its
    // own and stays, unlike three lines before.
    table->handleMenuItem(5);
    EXPECT_TRUE(isOpen(popup)) << "the same button again";
    table->handleMenuItem(4);
    EXPECT_FALSE(isOpen(popup));
    stepFor(0.3f);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(MenuTest, UndoButtonClosesThePopupAndTakesTheLastMoveBack) {
    restartWith(false, true, false);
    settle();
    setTable("0: s13\nstock: [h5]\n");
    tapStock();
    settle();
    ASSERT_EQ(table->getHistoryCount(), 1);
    engine::RefPtr<TableWindow> popup = openPopup();
    // Drops the sounds of the draw, so that what is found below comes from the tap on undo.
    takePlayedSounds();

    // A real tap on the button, a little above its bottom edge.
    const engine::Vec2 at = button(6)->getPosition() + engine::Vec2(0, 20);
    // One tap has to do both things, closing the popup and undoing the draw; the checks follow
    // without another frame.
    tap(at);
    EXPECT_FALSE(isOpen(popup));
    EXPECT_EQ(table->getHistoryCount(), 0);
    EXPECT_EQ(tableText(), "0: s13\nstock: [h5]\n");
    const auto sounds = takePlayedSounds();
    // Searched for in the list rather than compared with all of it, as the undo may play sounds of
    // its own.
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "spo_ge_toranpu_dasu03.mp3"), sounds.end());
}

TEST_F(MenuTest, SettingsPopupShowsTheStoredValuesInItsNineRows) {
    // Written before startScene because the new scene takes its values from the store.
    SK::write(SK::draw3, true);
    SK::write(SK::deckpos, 1);
    SK::write(SK::showscore, false);
    SK::write(SK::usedeckbutton, true);
    SK::flush();
    startScene();
    TableWindow* popup = openThroughPanel(5);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), GameScene::kPopupZ);
    // The scene itself answers the taps on the rows; the other games' window has a different
    // delegate.
    EXPECT_EQ(popup->getDelegate(), table);
    EXPECT_TRUE(popup->getEnableHighlight());
    // The order is the row number used with tapRow in the tests below: 0 is the draw mode, 1 the
    // side of the stock, 5 the sound, 8 the other games.
    const char* keys[] = {"s_mekuri", "s_deckpos",    "s_showtime", "s_showscore", "s_automove",
                          "s_sound",  "s_usemekurib", "s_reset",    "s_app"};
    ASSERT_EQ(popup->getNumberOfRows(), 9);
    for (long row = 0; row < 9; ++row) {
        EXPECT_EQ(text(popup->getMainNode(row)), LocalizedString(keys[row], nullptr)) << row;
    }
    EXPECT_EQ(text(popup->getSideNode(0)), "3");
    EXPECT_EQ(text(popup->getSideNode(1)), LocalizedString("left", nullptr));
    // A check mark is shown at 255 for on and dimmed to 26 for off. The entries belong to rows 2
    // to 6, so the 26 is row 3, the score switched off above.
    const int opacities[] = {255, 26, 255, 255, 255};
    for (long row = 2; row <= 6; ++row) {
        EXPECT_EQ(popup->getSideNode(row)->getOpacity(), opacities[row - 2]) << row;
    }
}

// Each switch row flips its setting, its check mark and the scene's copy, and the value
// survives in the file; the popup stays open.
TEST_F(MenuTest, SwitchRowsFlipTheirSettingAndFlush) {
    TableWindow* popup = openThroughPanel(5);
    ASSERT_NE(popup, nullptr);
    const SettingKey<bool>* keys[] = {&SK::showtime, &SK::showscore, &SK::enableautomove};
    // The three settings start switched on, so the first tap turns each off and the second turns
    // it on again.
    for (long row = 2; row <= 4; ++row) {
        tapRow(popup, row);
        dropUnflushed();
        EXPECT_FALSE(SK::read(*keys[row - 2])) << row;
        EXPECT_EQ(popup->getSideNode(row)->getOpacity(), 26) << row;
        tapRow(popup, row);
        dropUnflushed();
        EXPECT_TRUE(SK::read(*keys[row - 2])) << row;
        EXPECT_EQ(popup->getSideNode(row)->getOpacity(), 255) << row;
    }
    EXPECT_EQ(shownPopup(), popup);

    // The time shown follows the switch at the next update of the display.
    tapRow(popup, 2);
    stepFor(0.2f);
    EXPECT_FALSE(table->getTimeLabel()->isVisible());
}

TEST_F(MenuTest, SoundRowMutesEffectsAndCardsAtOnce) {
    // The stock gives the test a card to draw, which would be heard if the cards were not muted.
    setTable("0: s13\nstock: [h5] [c7]\n");
    TableWindow* popup = openThroughPanel(5);
    ASSERT_NE(popup, nullptr);
    tapRow(popup, 5);
    // Sound is muted in two places, the effects engine and a flag shared by the card sprites; the
    // row has to switch both.
    EXPECT_FALSE(SoundEngine::getInstance()->isSEEnabled());
    EXPECT_TRUE(CardSprite::isMute());
    dropUnflushed();
    EXPECT_FALSE(SK::read(SK::enablesound));
    // Discards what was played up to the mute; from here on closing the popup, the draw and the
    // menu button must all stay silent.
    takePlayedSounds();
    table->closeMenuDisplay();
    stepFor(0.2f);
    tapStock();
    settle();
    table->handleMenuItem(1);
    stepFor(0.2f);
    EXPECT_EQ(takePlayedSounds(), std::vector<std::string>{});

    popup = openThroughPanel(5);
    ASSERT_NE(popup, nullptr);
    tapRow(popup, 5);
    EXPECT_TRUE(SoundEngine::getInstance()->isSEEnabled());
    EXPECT_FALSE(CardSprite::isMute());
}

// The draw mode waits for the next game; two quick changes show one notice, which no popup
// closing takes away and which leaves by itself.
TEST_F(MenuTest, DrawModeRowShowsOneNoticeForTwoQuickChanges) {
    TableWindow* popup = openThroughPanel(5);
    ASSERT_NE(popup, nullptr);
    // The three taps go from 1 to 3, back to 1 and to 3 again, which leaves draw three stored for
    // the new scene at the end.
    tapRow(popup, 0);
    EXPECT_EQ(text(popup->getSideNode(0)), "3");
    stepFor(0.5f);
    tapRow(popup, 0);
    EXPECT_EQ(text(popup->getSideNode(0)), "1");
    dropUnflushed();
    EXPECT_FALSE(SK::read(SK::draw3));
    tapRow(popup, 0);
    dropUnflushed();
    EXPECT_TRUE(SK::read(SK::draw3));
    EXPECT_FALSE(table->isDraw3()) << "the game in progress keeps its mode";

    // Counted over all children, because getChildByName gives a single node and would not reveal a
    // second notice.
    int notices = 0;
    for (engine::Node* child : table->getChildren()) {
        notices += child->getName() == "changeDif" ? 1 : 0;
    }
    EXPECT_EQ(notices, 1);
    auto* notice = dynamic_cast<TableWindow*>(table->getChildByName("changeDif"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getLocalZOrder(), GameScene::kPopupZ);
    EXPECT_EQ(text(notice->getMainNode(0)), LocalizedString("changed_dif", nullptr));
    // The bottom offset is 0 here and the panel is 112 high, so the notice stands 30 units above
    // the panel, at 142.
    EXPECT_EQ(notice->getPositionY(), 0 + 112 + 30);
    table->closeMenuDisplay();
    EXPECT_EQ(notice->getParent(), table);
    stepFor(2.5f);
    EXPECT_EQ(table->getChildByName("changeDif"), nullptr);
    startScene();
    EXPECT_TRUE(table->isDraw3());
}

TEST_F(MenuTest, DeckRowsMoveTheStockAndShowOrRemoveTheDeckButton) {
    TableWindow* popup = openThroughPanel(5);
    ASSERT_NE(popup, nullptr);
    // The setting goes from 0 to 1 and back: 1 is the left side and 0 the right.
    tapRow(popup, 1);
    EXPECT_EQ(SK::read(SK::deckpos), 1);
    EXPECT_EQ(text(popup->getSideNode(1)), LocalizedString("left", nullptr));
    tapRow(popup, 1);
    EXPECT_EQ(text(popup->getSideNode(1)), LocalizedString("right", nullptr));

    tapRow(popup, 6);
    // Unlike the draw mode, this row takes effect on the table in play, with no new game.
    EXPECT_NE(table->getChildByTag(GameScene::kDeckButtonTag), nullptr);
    dropUnflushed();
    EXPECT_TRUE(SK::read(SK::usedeckbutton));
    tapRow(popup, 6);
    EXPECT_EQ(table->getChildByTag(GameScene::kDeckButtonTag), nullptr);
    EXPECT_EQ(popup->getSideNode(6)->getOpacity(), 26);
}

TEST_F(MenuTest, OtherGamesRowReplacesTheSettingsWithTheOtherGamesWindow) {
    TableWindow* settings = openThroughPanel(5);
    ASSERT_NE(settings, nullptr);
    tapRow(settings, 8);
    // Leaves time for the settings to fade out and the other window to take over the popup tag.
    stepFor(0.5f);
    engine::Node* popup = table->getChildByTag(GameScene::kPopupTag);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup, settings);
    auto* window = dynamic_cast<TableWindow*>(popup);
    ASSERT_NE(window, nullptr);
    // The delegate tells which window this is: its rows are answered by the MyGamesWindow instance
    // and not by the scene.
    EXPECT_EQ(window->getDelegate(), MyGamesWindow::getInstance());
}

TEST_F(MenuTest, ATapOnARowWhileThePopupFadesInIsIgnored) {
    table->handleMenuItem(1);
    stepFor(0.2f);
    table->handleMenuItem(5);
    // With this frame and the one inside tapRow the popup is two frames old when the tap comes,
    // still fading in.
    step();
    TableWindow* popup = shownPopup();
    ASSERT_NE(popup, nullptr);
    tapRow(popup, 2);
    EXPECT_TRUE(SK::read(SK::showtime));
    // The second tap comes at about 0.033 + 0.13 = 0.163 s after the opening, when rows must react
    // again.
    stepFor(0.13f);
    tapRow(popup, 2);
    EXPECT_FALSE(SK::read(SK::showtime));
}

TEST_F(MenuTest, NewGamePopupAsksAfterHowManyMovesTheGameCounts) {
    restartWith(false, true, false);
    settle();
    // The last card listed is the top, so the draws bring h7 first and the ace last. Until then no
    // heart can go home, and each draw adds exactly one to the history.
    setTable("0: s13\nstock: [h1] [h2] [h3] [h4] [h5] [h6] [h7]\n");
    for (int moves = 0; moves <= 6; ++moves) {
        ASSERT_EQ(table->getHistoryCount(), moves);
        // The two sides of the limit: after 5 moves the popup asks with the text newgame1, after 6
        // with newgame2.
        if (moves == 5 || moves == 6) {
            TableWindow* popup = openThroughPanel(2);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(text(popup->getMainNode(0)),
                      LocalizedString(moves == 5 ? "newgame1" : "newgame2", nullptr));
            ASSERT_EQ(popup->getNumberOfRows(), 2);
            engine::Node* yesNo = popup->getMainNode(1)->getChildren().front();
            EXPECT_NE(dynamic_cast<engine::Menu*>(yesNo), nullptr);
            EXPECT_EQ(yesNo->getNumberOfRunningActions(), 1u) << "the yes/no pair blinks";
            // Must be closed before the next round: the same button pressed again keeps an open
            // popup, and the text of 5 moves would still be there at 6.
            table->closeMenuDisplay();
            stepFor(0.3f);
        }
        tapStock();
        settle();
    }
}

TEST_F(MenuTest, NoClosesTheNewGamePopupAndYesDealsANewGame) {
    TableWindow* popup = openThroughPanel(2);
    ASSERT_NE(popup, nullptr);
    auto* yesNo = dynamic_cast<engine::Menu*>(popup->getMainNode(1)->getChildren().front());
    ASSERT_NE(yesNo, nullptr);
    ASSERT_EQ(yesNo->getItems().size(), 2u);
    // Item 1 is no and item 0 is yes. The tag goes at once, so shownPopup finds nothing although
    // the window may still be fading.
    yesNo->getItems()[1]->activate();
    EXPECT_EQ(shownPopup(), nullptr);

    popup = openThroughPanel(2);
    ASSERT_NE(popup, nullptr);
    GameScene* before = table;
    dynamic_cast<engine::Menu*>(popup->getMainNode(1)->getChildren().front())
        ->getItems()[0]
        ->activate();
    // A frame passes before the running scene is looked at, so that the change of scenes can take
    // place.
    step();
    EXPECT_NE(GameScene::running(), before);
    EXPECT_NE(GameScene::running(), nullptr);
    // `table` still points to the scene that was replaced; whatever uses the fixture after this
    // needs the new one.
    table = GameScene::running();
}

TEST_F(MenuTest, ThemePopupChoosesTheBackgroundAndTheCardBack) {
    TableWindow* popup = openThroughPanel(3);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getNumberOfRows(), 2);
    // Kept to compare addresses: choosing another picture puts a new node in its place, choosing
    // the same one leaves it alone.
    engine::Node* background = table->getChildByTag(GameScene::kBackgroundTag);

    // The chosen picture again: nothing changes and nothing is flushed.
    SK::write(SK::showtime, false);
    // Row 0 holds the backgrounds and row 1 the card backs. An item's tag is the number that gets
    // stored, and background 1 is the one in use.
    tapThemeItem(popup, 0, 1);
    EXPECT_EQ(table->getChildByTag(GameScene::kBackgroundTag), background);
    dropUnflushed();
    EXPECT_TRUE(SK::read(SK::showtime)) << "an unrelated unflushed value was flushed";

    tapThemeItem(popup, 0, 3);
    dropUnflushed();
    EXPECT_EQ(SK::read(SK::bgnum), 3);
    EXPECT_NE(table->getChildByTag(GameScene::kBackgroundTag), background);

    // Lets the deal finish first, so that the cards lie face up or face down as they will stay.
    settle();
    // The front of the deck is the bottom card of the stock, which is face down and so shows the
    // back.
    const CardSprite* faceDown = table->getDeck().front();
    tapThemeItem(popup, 1, 4);
    dropUnflushed();
    EXPECT_EQ(SK::read(SK::uranum), 4);
    EXPECT_EQ(faceDown->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ura4.png"));
    for (const CardList& pile : table->getLines()) {
        // This also skips empty piles, on which front() must not be called.
        if (pile.size() < 2) {
            continue; // only the bottom card of a longer pile lies face down
        }
        EXPECT_EQ(pile.front()->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ura4.png"));
    }
    EXPECT_EQ(shownPopup(), popup);
}

} // namespace
} // namespace table_testing
