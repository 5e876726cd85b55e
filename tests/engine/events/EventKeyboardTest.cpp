/*
 * Checks how key presses travel from the view's handleKey() through the dispatcher to keyboard
 * listeners. The listeners write to the fixture's shared log, which heard() returns and empties,
 * so one string shows who heard a key and in what order.
 */
#include "engine/events/EventKeyboard.h"

#include "engine/events/EventListenerKeyboard.h"
#include "tests/engine/events/TouchTestFixture.h"

#include <string>

namespace engine::testing {
namespace {

using Key = EventKeyboard::KeyCode;

class EventKeyboardTest : public TouchTestFixture {
protected:
    // A listener that logs "name:down(mods)" and "name:up" and, with `take`, keeps the key.
    EventListenerKeyboard* keys(const std::string& name, bool take = false) {
        auto* listener = EventListenerKeyboard::create();
        // The entry reads "name:down<key code>/<modifiers>"; a release logs no code.
        listener->onKeyPressed = [this, name, take](Key key, EventKeyboard* event) {
            log.push_back(name + ":down" + std::to_string(static_cast<int>(key)) + "/" +
                          std::to_string(event->getModifiers()));
            if (take) {
                event->stopPropagation();
            }
        };
        listener->onKeyReleased = [this, name](Key, EventKeyboard*) {
            log.push_back(name + ":up");
        };
        return listener;
    }
};

TEST_F(EventKeyboardTest, TheViewSendsKeysDownAndUpWithTheirModifiers) {
    dispatcher().addEventListenerWithFixedPriority(keys("k"), 1);
    view->handleKey(Key::KEY_Z, true, EventKeyboard::kCtrl);
    view->handleKey(Key::KEY_Z, false, EventKeyboard::kCtrl);
    EXPECT_EQ(heard(), "k:down" + std::to_string(static_cast<int>(Key::KEY_Z)) + "/2 k:up");
    // KEY_NONE stands for no key, so nothing must arrive even though a listener is registered.
    view->handleKey(Key::KEY_NONE, true, 0);
    EXPECT_EQ(heard(), "");

    EventKeyboard event(Key::KEY_N, true, EventKeyboard::kCtrl | EventKeyboard::kShift);
    // holds() asks for exactly these modifiers: with Ctrl and Shift down, a shortcut on Ctrl alone
    // must not fire.
    EXPECT_FALSE(event.holds(EventKeyboard::kCtrl));
    EXPECT_TRUE(event.holds(EventKeyboard::kCtrl | EventKeyboard::kShift));
}

// Nodes on stage hear keys front-most first, then fixed priorities; a taken key goes no further,
// and neither touch nor wheel listeners hear keys.
TEST_F(EventKeyboardTest, ListenersHearKeysInOrderUntilOneTakesIt) {
    Node* back = child(scene, 0);
    Node* front = child(scene, 1);
    Node* offStage = Node::create();
    dispatcher().addEventListenerWithSceneGraphPriority(keys("back"), back);
    dispatcher().addEventListenerWithSceneGraphPriority(keys("front"), front);
    dispatcher().addEventListenerWithSceneGraphPriority(keys("off"), offStage);
    dispatcher().addEventListenerWithFixedPriority(keys("fixed"), 1);
    // Sits on a node that hears the key, yet must add nothing to the log.
    listen(back, "touch");
    view->handleKey(Key::KEY_ESCAPE, false, 0);
    EXPECT_EQ(heard(), "front:up back:up fixed:up");

    auto* taker = keys("taker", true);
    // At z 2 this listener is asked first; stopping the event there silences front, back and the
    // fixed one.
    dispatcher().addEventListenerWithSceneGraphPriority(taker, child(scene, 2));
    view->handleKey(Key::KEY_ESCAPE, true, 0);
    EXPECT_EQ(heard(), "taker:down" + std::to_string(static_cast<int>(Key::KEY_ESCAPE)) + "/0");
}

} // namespace
} // namespace engine::testing
