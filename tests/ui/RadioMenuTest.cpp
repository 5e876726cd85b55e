/*
 * Presses, moves and lifts fingers on a four-item radio menu and checks three things after each:
 * which items look selected, which item the menu reports as chosen, and which callbacks ran.
 * `build` makes a menu off stage and `show` puts it on, so a test can set a choice before or after
 * the menu enters. Callbacks append to one shared list, which keeps their order and repeats. The
 * cases cover the default choice, taps, refused and interrupted touches, and the factories.
 */
#include "ui/RadioMenu.h"

#include "engine/nodes/MenuItem.h"
#include "tests/engine/events/TouchTestFixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::MenuItem;
using engine::Node;
using engine::Size;
using engine::Vec2;

// Four items 100 x 50 in a row, centred at x = 100, 250, 400, 550 on y = 300, in a popup node.
// Screen and scene share units: the scene point (x, y) is the screen point (x, 1280 - y).
class RadioMenuTest : public engine::testing::TouchTestFixture {
protected:
    void SetUp() override {
        TouchTestFixture::SetUp();
        build();
    }

    // A fresh menu of four fresh items in a popup that is not yet on stage.
    void build() {
        // May be called again within a test: it replaces the menu, popup and items but leaves
        // `activations` as it was.
        std::vector<MenuItem*> made;
        for (int i = 0; i < 4; ++i) {
            made.push_back(makeItem(i));
        }
        items = made;
        menu = RadioMenu::createWithArray(made);
        ASSERT_NE(menu, nullptr);
        menu->setPosition(0, 0);
        // No parent holds the popup until `show` adds it to the scene, so the tests step no frame
        // between `build` and `show`.
        popup = Node::create();
        popup->addChild(menu);
    }
    MenuItem* makeItem(int i) {
        MenuItem* item = MenuItem::create([this, i](MenuItem*) { activations.push_back(i); });
        item->setContentSize(Size(100, 50));
        item->setPosition(centre(i));
        return item;
    }

    // Neighbouring centres are 150 apart and items 100 wide, which leaves gaps of 50: item 0 ends
    // at x = 150 and item 1 starts at 200.
    static Vec2 centre(int i) { return Vec2(100 + 150 * static_cast<float>(i), 300); }
    void show() {
        scene->addChild(popup);
        step();
    }
    // Turns the scene's upward y into the screen's downward one: an item centre at y = 300 is
    // pressed at 980.
    void touchDown(Vec2 p) { begin(p.x, 1280 - p.y); }
    void touchUp(Vec2 p) { end(p.x, 1280 - p.y); }
    void tapAt(Vec2 p) {
        touchDown(p);
        touchUp(p);
    }
    // Which items show their selected look, e.g. "-X--".
    std::string looks() const {
        // One character per item in index order, so a second item left marked would show as a
        // second X.
        std::string shown;
        for (const MenuItem* item : items) {
            shown += item->isSelected() ? 'X' : '-';
        }
        return shown;
    }

    RadioMenu* menu = nullptr; // retained by `popup`
    Node* popup = nullptr;     // retained by the scene once shown
    std::vector<MenuItem*> items;
    std::vector<int> activations;
};

// With four items the valid indices are 0 to 3, so 4 and -1 both fall back to the first item.
TEST_F(RadioMenuTest, EnteringTheStageChoosesTheFirstItemUnlessAChoiceWasSet) {
    struct Case {
        const char* name;
        std::function<void(RadioMenu*)> before;
        const char* looks;
        int chosen;
    };
    const Case cases[] = {
        {"no stored choice", [](RadioMenu*) {}, "X---", 0},
        {"stored choice 2", [](RadioMenu* m) { m->setSelectedItem(2); }, "--X-", 2},
        {"index equal to the count", [](RadioMenu* m) { m->setSelectedItem(4); }, "X---", 0},
        {"negative index", [](RadioMenu* m) { m->setSelectedItem(-1); }, "X---", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        // Runs while the menu is still off stage, so the choice has to be remembered until it
        // enters.
        c.before(menu);
        show();
        EXPECT_EQ(looks(), c.looks);
        EXPECT_EQ(menu->getChosenItem(), items[static_cast<std::size_t>(c.chosen)]);
        EXPECT_TRUE(activations.empty()); // showing a choice runs no callback
        // Takes this case's popup and its listeners away, so that the next case's menu is the only
        // one on stage.
        scene->removeAllChildren();
        dispatcher().removeAllEventListeners();
    }
}

// The candidate is fixed on press: passing over item 0 and lifting at (700, 900) still activates
// item 3.
TEST_F(RadioMenuTest, ATapChoosesTheItemWhereTheFingerWentDownWhereverItLifts) {
    menu->setSelectedItem(1);
    show();

    touchDown(centre(3));
    EXPECT_EQ(looks(), "---X"); // the old choice is unmarked at once
    move(centre(0).x, 1280 - centre(0).y);
    EXPECT_EQ(looks(), "---X"); // moving changes no candidate
    touchUp(Vec2(700, 900));    // outside every item
    EXPECT_EQ(activations, std::vector<int>{3});
    EXPECT_EQ(menu->getChosenItem(), items[3]);
    EXPECT_EQ(looks(), "---X"); // the chosen item keeps its pressed look

    // Tapping the chosen item again runs its callback again.
    tapAt(centre(3));
    EXPECT_EQ(activations, (std::vector<int>{3, 3}));
    EXPECT_EQ(looks(), "---X");
}

TEST_F(RadioMenuTest, RefusedTouchesLeaveTheChoiceAndReachTheTableBehind) {
    show();
    menu->setSelectedItem(1);
    // Listens on the scene behind the popup, so a touch heard here is one the menu did not
    // swallow.
    listen(scene, "table");
    struct Case {
        const char* name;
        Vec2 at;
        std::function<void()> arrange;
        std::function<void()> restore;
    };
    // The point (175, 300) lies in the gap between items 0 and 1; the other cases press item 2,
    // which would be chosen if the touch were accepted.
    const Case cases[] = {
        {"outside every item", {175, 300}, [] {}, [] {}},
        {"menu disabled", centre(2), [&] { menu->setEnabled(false); },
         [&] { menu->setEnabled(true); }},
        {"popup hidden", centre(2), [&] { popup->setVisible(false); },
         [&] { popup->setVisible(true); }},
        {"menu hidden", centre(2), [&] { menu->setVisible(false); },
         [&] { menu->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Empties the record of heard touches, so the check below sees this tap alone.
        heard();
        tapAt(c.at);
        EXPECT_EQ(heard(), "table:began table:ended");
        EXPECT_TRUE(activations.empty());
        EXPECT_EQ(looks(), "-X--");
        EXPECT_EQ(menu->getChosenItem(), items[1]);
        c.restore();
    }

    // A second finger while the first is down is refused; the first one's tap still counts.
    touchDown(centre(2));
    // The second finger goes straight to the view with its own id, since `touchDown` takes none.
    float x = centre(3).x;
    float y = 1280 - centre(3).y;
    intptr_t second = 2;
    view->handleTouchesBegin(1, &second, &x, &y);
    EXPECT_EQ(heard(), "table:began"); // the menu swallowed the first finger only
    view->handleTouchesEnd(1, &second, &x, &y);
    touchUp(centre(2));
    // Two fingers have lifted but the table hears one end, the second finger's; the first belongs
    // to the menu throughout.
    EXPECT_EQ(heard(), "table:ended");
    EXPECT_EQ(activations, std::vector<int>{2});
    EXPECT_EQ(looks(), "--X-");
}

// Each case presses item 2 while item 1 is chosen, then breaks the touch off. The cases share one
// menu, so each must leave it on stage with its four items.
TEST_F(RadioMenuTest, ACancelledOrInterruptedTouchKeepsTheChoiceInItsChosenLook) {
    show();
    menu->setSelectedItem(1);
    struct Case {
        const char* name;
        std::function<void()> interrupt;
    };
    const Case cases[] = {
        {"touch cancelled", [&] { cancel(); }},
        {"menu leaves the stage",
         [&] {
             // The extra retain keeps the popup alive between leaving the scene and being added
             // back. Its return must restore item 1 rather than default to the first, and `end`
             // then lifts the finger still down.
             popup->retain();
             popup->removeFromParentAndCleanup(false);
             scene->addChild(popup);
             popup->release();
             end();
         }},
        {"candidate removed during the touch",
         [&] {
             MenuItem* candidate = items[2];
             // Keeps the item alive while no menu holds it. The finger lifts during that time,
             // when there is no candidate left to activate.
             candidate->retain();
             menu->removeChild(candidate, false);
             touchUp(centre(2));
             menu->addChild(candidate);
             candidate->release();
             // The item may still carry its pressed look from before its removal; clearing it lets
             // `looks` show the menu's choice alone.
             candidate->unselected();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        touchDown(centre(2));
        EXPECT_EQ(looks(), "--X-");
        c.interrupt();
        EXPECT_EQ(looks(), "-X--");
        EXPECT_EQ(menu->getChosenItem(), items[1]);
        EXPECT_TRUE(activations.empty());
    }
}

// `createWithItems` takes a va_list, which only a variadic function can make. The arguments must
// end in a null, as nothing else tells where they stop.
RadioMenu* createFromVarargs(MenuItem* first, ...) {
    va_list args;
    va_start(args, first);
    RadioMenu* made = RadioMenu::createWithItems(first, args);
    va_end(args);
    return made;
}

TEST_F(RadioMenuTest, FactoriesKeepTheGivenOrderUpToTheFirstNull) {
    std::vector<MenuItem*> fresh;
    for (int i = 0; i < 6; ++i) {
        fresh.push_back(makeItem(i));
    }
    RadioMenu* fromList = RadioMenu::create(fresh[0], fresh[1], fresh[2], nullptr);
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->getItems(), (std::vector<MenuItem*>{fresh[0], fresh[1], fresh[2]}));
    // The null after fresh[4] ends the list, so fresh[5] is left out and is still free to go into
    // the single-item menu below.
    RadioMenu* fromVarargs = createFromVarargs(fresh[3], fresh[4], nullptr, fresh[5], nullptr);
    ASSERT_NE(fromVarargs, nullptr);
    EXPECT_EQ(fromVarargs->getItems(), (std::vector<MenuItem*>{fresh[3], fresh[4]}));
    RadioMenu* single = RadioMenu::createWithItem(fresh[5]);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getItems(), std::vector<MenuItem*>{fresh[5]});
    RadioMenu* empty = RadioMenu::create();
    ASSERT_NE(empty, nullptr);
    // Entering the stage is when a menu picks its default, so an empty one must get through that
    // step without a first item.
    scene->addChild(empty);
    step();
    EXPECT_EQ(empty->getChosenItem(), nullptr); // nothing to choose
}

} // namespace
