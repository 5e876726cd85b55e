/*
 * Drives a menu with simulated finger touches and checks which item is selected, which callbacks
 * fire and which touches fall through to a listener behind it. The fixture puts one menu with two
 * items into a scene; their callbacks append names to a shared vector, from which the touch tests
 * read the outcome of a gesture. Touch helpers take scene points and flip y before passing them to
 * the base fixture. Later tests turn to row and column layout, state pictures, cascading opacity
 * and colour, and text items, which need a font backend installed first.
 */
#include "engine/nodes/Menu.h"

#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/MenuItemFont.h"
#include "engine/nodes/MenuItemLabel.h"
#include "engine/nodes/MenuItemSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/FontBackend.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "tests/engine/events/TouchTestFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Screen and scene share units here: the scene point (x, y) is the screen point (x, 1280 - y).
class MenuTest : public engine::testing::TouchTestFixture {
protected:
    void SetUp() override {
        TouchTestFixture::SetUp();
        menu = Menu::create();
        // With the menu at the origin, item positions double as scene points, so the tests can
        // touch an item by its own coordinates.
        menu->setPosition(0, 0);
        scene->addChild(menu);
        // Two items 100 x 50, centred at (200, 300) and (400, 300).
        left = addItem("left", Vec2(200, 300));
        right = addItem("right", Vec2(400, 300));
        step();
    }

    MenuItem* addItem(const std::string& name, Vec2 centre) {
        // The name is captured by value: the callback runs long after the reference parameter has
        // ended.
        MenuItem* item = MenuItem::create([this, name](MenuItem*) { activations.push_back(name); });
        item->setContentSize(Size(100, 50));
        item->setPosition(centre);
        menu->addChild(item);
        return item;
    }

    // The flip turns scene (190, 310) into screen (190, 970), for example.
    void touchDown(Vec2 p) { begin(p.x, 1280 - p.y); }
    void touchMove(Vec2 p) { move(p.x, 1280 - p.y); }
    void touchUp(Vec2 p) { end(p.x, 1280 - p.y); }

    Menu* menu = nullptr;
    MenuItem* left = nullptr;
    MenuItem* right = nullptr;
    std::vector<std::string> activations;
};

TEST_F(MenuTest, TouchThatTracksInsideActivatesOnce) {
    // The left item spans 150 to 250 by 275 to 325, so all three points of this gesture lie inside
    // it and off its centre.
    touchDown({190, 310});
    EXPECT_TRUE(left->isSelected());
    touchMove({240, 290});
    EXPECT_TRUE(left->isSelected());
    touchUp({245, 280});
    EXPECT_EQ(activations, std::vector<std::string>{"left"});
    EXPECT_FALSE(left->isSelected());

    // The next touch starts afresh.
    touchDown({400, 300});
    touchUp({400, 300});
    EXPECT_EQ(activations, (std::vector<std::string>{"left", "right"}));
}

TEST_F(MenuTest, MovingOffUnselectsAndEndingOutsideDoesNotActivate) {
    touchDown({200, 300});
    // 500 is well above the item's top edge at 325.
    touchMove({200, 500});
    EXPECT_FALSE(left->isSelected());
    touchUp({200, 500});
    EXPECT_TRUE(activations.empty());

    // Off and back on again counts: the finger lifted on the item.
    touchDown({200, 300});
    touchMove({200, 500});
    touchMove({210, 310});
    EXPECT_TRUE(left->isSelected());
    touchUp({210, 310});
    EXPECT_EQ(activations, std::vector<std::string>{"left"});
}

TEST_F(MenuTest, SelectionFollowsTheFingerOntoAnotherItem) {
    touchDown({200, 300});
    // The finger jumps straight from one item to the other. What counts is the item under it at
    // the end, not the one where the touch began.
    touchMove({400, 300});
    EXPECT_FALSE(left->isSelected());
    EXPECT_TRUE(right->isSelected());
    touchUp({400, 300});
    EXPECT_EQ(activations, std::vector<std::string>{"right"});
}

TEST_F(MenuTest, CancelUnselectsWithoutActivating) {
    touchDown({200, 300});
    // Unlike the helpers above, cancel takes screen coordinates: 980 is 1280 - 300, the point
    // where the finger went down.
    cancel(200, 980);
    EXPECT_FALSE(left->isSelected());
    EXPECT_TRUE(activations.empty());
    // The menu waits for the next touch.
    touchDown({200, 300});
    touchUp({200, 300});
    EXPECT_EQ(activations, std::vector<std::string>{"left"});
}

TEST_F(MenuTest, RefusedTouchesReachTheNodesBehind) {
    // The scene's own listener hears what the menu does not claim, as the table under the bar.
    listen(scene, "table");
    struct Case {
        const char* name;
        Vec2 at;
        std::function<void()> arrange;
        std::function<void()> restore;
    };
    // Used by the last case alone. That case leaves the menu under holder, so the touch after the
    // loop reaches the menu through it.
    Node* holder = Node::create();
    const Case cases[] = {
        {"outside every item", {300, 300}, [] {}, [] {}},
        {"disabled menu",
         {200, 300},
         [&] { menu->setEnabled(false); },
         [&] { menu->setEnabled(true); }},
        {"disabled item",
         {200, 300},
         [&] { left->setEnabled(false); },
         [&] { left->setEnabled(true); }},
        {"hidden item",
         {200, 300},
         [&] { left->setVisible(false); },
         [&] { left->setVisible(true); }},
        {"hidden ancestor",
         {200, 300},
         [&] {
             // The extra reference carries the menu over the gap in which it has no parent. It can
             // be released once holder has taken the menu in.
             menu->retain();
             menu->removeFromParentAndCleanup(false);
             holder->addChild(menu);
             menu->release();
             scene->addChild(holder);
             holder->setVisible(false);
         },
         [&] { holder->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Reading the record also empties it, so this drops whatever was noted before the case's
        // own touch.
        heard();
        touchDown(c.at);
        touchUp(c.at);
        EXPECT_EQ(heard(), "table:began table:ended");
        EXPECT_TRUE(activations.empty());
        c.restore();
    }
    // Claimed touches are swallowed: the table hears nothing of them.
    touchDown({200, 300});
    touchUp({200, 300});
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(activations, std::vector<std::string>{"left"});
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    left->setCallback([this](MenuItem* item) {
        activations.push_back("left");
        menu->removeFromParent(); // the scene held the last reference
        // The item is still attached to the menu inside its own callback, although the scene has
        // already let the menu go.
        EXPECT_EQ(item->getParent(), menu);
    });
    touchDown({200, 300});
    touchUp({200, 300});
    EXPECT_EQ(activations, std::vector<std::string>{"left"});
    step();
}

TEST_F(MenuTest, HorizontalAlignmentLaysItemsOutWithPadding) {
    std::vector<MenuItem*> items;
    for (float width : {100, 60, 40}) {
        MenuItem* item = MenuItem::create();
        item->setContentSize(Size(width, 20));
        items.push_back(item);
    }
    Menu* row = Menu::create(items[0], items[1], items[2], nullptr);
    ASSERT_EQ(row->getItems(), items);
    // Scaling doubles the height as well, to 40, which enters the column sum at the end.
    items[2]->setScale(2); // 80 wide on the row
    // An anchor in the corner makes the position mean the left edge instead of the middle, which
    // the layout has to allow for.
    items[1]->setAnchorPoint(Vec2(0, 0));

    // 100 + 60 + 80 + 2 * 14 = 268, centred on the origin: -134 .. 134.
    row->alignItemsHorizontallyWithPadding(14);
    EXPECT_FLOAT_EQ(items[0]->getPositionX(), -134 + 50);
    EXPECT_FLOAT_EQ(items[1]->getPositionX(), -134 + 114); // anchored at its left edge
    // 188 is 100 + 14 + 60 + 14, the left edge of the third item, and 40 is half its scaled width.
    EXPECT_FLOAT_EQ(items[2]->getPositionX(), -134 + 188 + 40);
    for (MenuItem* item : items) {
        EXPECT_EQ(item->getPositionY(), 0);
    }
    EXPECT_FLOAT_EQ(items[2]->getBoundingBox().getMaxX(), 134);

    row->alignItemsHorizontally(); // 5 between items: 250, -125 .. 125
    EXPECT_FLOAT_EQ(items[0]->getPositionX(), -125 + 50);
    EXPECT_FLOAT_EQ(items[2]->getBoundingBox().getMaxX(), 125);

    // The column runs downwards: the first item fills 50 to 30, the second 20 to 0, the third -10
    // to -50.
    row->alignItemsVerticallyWithPadding(10); // 20 + 20 + 40 + 20 = 100: 50 .. -50
    EXPECT_FLOAT_EQ(items[0]->getBoundingBox().getMaxY(), 50);
    EXPECT_FLOAT_EQ(items[2]->getBoundingBox().getMinY(), -50);
}

TEST_F(MenuTest, SpriteItemShowsThePictureOfItsState) {
    Node* normal = Node::create();
    normal->setContentSize(Size(60, 90));
    Node* pressed = Node::create();
    Node* disabled = Node::create();
    Node* caption = Node::create();
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, disabled);
    // An ordinary child, not a state picture, so switching states must leave it visible.
    item->addChild(caption);
    EXPECT_EQ(item->getContentSize(), Size(60, 90));

    struct Case {
        bool enabled;
        bool selected;
        Node* shown;
    };
    for (const Case& c :
         {Case{true, false, normal}, Case{true, true, pressed}, Case{false, false, disabled}}) {
        item->setEnabled(c.enabled);
        c.selected ? item->selected() : item->unselected();
        for (Node* image : {normal, pressed, disabled}) {
            EXPECT_EQ(image->isVisible(), image == c.shown);
        }
        EXPECT_TRUE(caption->isVisible());
    }
    // Without a picture of its own a state shows the normal one.
    item->setEnabled(true);
    item->setSelectedImage(nullptr);
    item->selected();
    EXPECT_TRUE(normal->isVisible());
}

// A menu on a translucent, tinted panel keeps its own look (plain nodes, layers and sprites keep
// their opacity and colour to themselves), while a fade or tint of the menu reaches its items and
// through them the items' pictures and captions.
TEST_F(MenuTest, MenusAndItemsCascadeOnAPanelThatDoesNot) {
    // Neither the alpha of 200 nor the grey is neutral, so either would show in the values below
    // if the panel passed it down.
    ColorLayer* panel = ColorLayer::create(Color4B(50, 50, 50, 200), 720, 150);
    Node* picture = Sprite::create();
    Node* caption = Node::create();
    MenuItemSprite* item = MenuItemSprite::create(picture, nullptr);
    item->addChild(caption);
    Menu* panelMenu = Menu::create(item, nullptr);
    panel->addChild(panelMenu);
    scene->addChild(panel);

    for (Node* shown : std::vector<Node*>{panelMenu, item, picture, caption}) {
        EXPECT_EQ(shown->getDisplayedOpacity(), 255);
        EXPECT_EQ(shown->getDisplayedColor(), Color3B::WHITE);
    }

    panelMenu->setOpacity(0);
    panelMenu->setColor(Color3B{255, 0, 0});
    for (Node* shown : std::vector<Node*>{item, picture, caption}) {
        EXPECT_EQ(shown->getDisplayedOpacity(), 0);
        EXPECT_EQ(shown->getDisplayedColor(), (Color3B{255, 0, 0}));
    }
    // A label item's text follows its item too.
    Node* text = Node::create();
    MenuItemLabel* labelItem = MenuItemLabel::create(text);
    // Joins after the fade, so the text has to pick up the zero opacity on being added, with no
    // further call to setOpacity.
    panelMenu->addChild(labelItem);
    EXPECT_EQ(text->getDisplayedOpacity(), 0);
}

// Adds a real font backend to the menu fixture, so that labels can load a font and measure text.
class MenuItemFontTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        FontBackend::install(sdl::SdlFontBackend::create());
    }
    // Undoes the set-up in reverse. Font name and size belong to the class, not to an item, and
    // would otherwise carry over into later tests.
    void TearDown() override {
        MenuItemFont::setFontName("");
        MenuItemFont::setFontSize(32);
        FontBackend::install(nullptr);
        MenuTest::TearDown();
    }
};

TEST_F(MenuItemFontTest, TextItemsUseTheClassWideFontAndTakeTheLabelsSize) {
    MenuItemFont::setFontName("rounded-x-mplus-2p-regular.ttf");
    MenuItemFont::setFontSize(36);
    MenuItemFont* yes =
        MenuItemFont::create("yes", [this](MenuItem*) { activations.push_back("yes"); });
    auto* label = dynamic_cast<Label*>(yes->getLabel());
    // Stops the test here, since the lines below dereference the label.
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->hasFont());
    EXPECT_EQ(label->getFontFile(), "rounded-x-mplus-2p-regular.ttf");
    EXPECT_EQ(label->getFontSize(), 36);
    EXPECT_EQ(yes->getContentSize(), label->getContentSize());
    // The equality above would also hold for two empty sizes; this shows that the text was
    // measured.
    EXPECT_GT(yes->getContentSize().width, 0);

    // Tapped inside its label's box, which is where the item is hit.
    yes->setPosition(600, 600);
    menu->addChild(yes);
    touchDown({600, 600});
    EXPECT_GT(yes->getScaleX(), 1); // pressed items grow
    touchUp({600, 600});
    EXPECT_EQ(yes->getScaleX(), 1);
    EXPECT_EQ(activations, std::vector<std::string>{"yes"});
}

} // namespace
