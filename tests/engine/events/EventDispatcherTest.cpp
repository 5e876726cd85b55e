/*
 * Checks who hears a touch or a custom event, and in what order. The fixture supplies the scene,
 * the finger calls begin(), move(), end() and cancel(), and listeners that add "name:event"
 * entries to a shared log. heard() returns the entries as one string and empties the log, so each
 * expectation covers what came since the last one. The table tests run all their rows on one scene
 * and one dispatcher, so each row ends by removing its nodes and listeners.
 */
#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerCustom.h"
#include "tests/engine/events/TouchTestFixture.h"

#include <functional>

namespace engine::testing {
namespace {

using EventDispatcherTest = TouchTestFixture;

// None of these listeners claims, so every one hears the touch go down, front-most first.
TEST_F(EventDispatcherTest, TouchGoesDownFrontMostDrawnNodeFirst) {
    struct Case {
        const char* name;
        // Builds the row's nodes and listeners; the scene starts out empty for each row.
        std::function<void(EventDispatcherTest&, Node* scene)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"later arrival is drawn over an earlier one",
         [](auto& t, Node* s) {
             // Both nodes have z 0, so arrival decides: b is drawn last, lies on top and hears
             // first.
             t.listen(t.child(s), "a", false);
             t.listen(t.child(s), "b", false);
         },
         "b:began a:began"},
        {"higher z is drawn over lower z whatever the arrival",
         [](auto& t, Node* s) {
             t.listen(t.child(s, 2), "a", false);
             t.listen(t.child(s, 1), "b", false);
             t.listen(t.child(s, -3), "c", false);
         },
         "a:began b:began c:began"},
        {"negative z is drawn before its parent, positive after",
         [](auto& t, Node* s) {
             // The draw order is scene, behind, parent, over, and touches go through it backwards.
             // The scene still comes last, because `behind` is moved back only within its parent's
             // subtree.
             t.listen(s, "scene", false);
             Node* parent = t.child(s);
             t.listen(parent, "parent", false);
             t.listen(t.child(parent, -1), "behind", false);
             t.listen(t.child(parent, 1), "over", false);
         },
         "over:began parent:began behind:began scene:began"},
        {"children stay within their parent's place in the order",
         [](auto& t, Node* s) {
             // A z-order is compared among siblings only. The 5 of backChild does not lift it over
             // `front`, nor does the -5 of frontBehind push it below `back`: the draw order is
             // back, backChild, frontBehind, front.
             Node* back = t.child(s, 0);
             Node* front = t.child(s, 0);
             t.listen(back, "back", false);
             t.listen(t.child(back, 5), "backChild", false);
             t.listen(front, "front", false);
             t.listen(t.child(front, -5), "frontBehind", false);
         },
         "front:began frontBehind:began backChild:began back:began"},
        {"a subtree of negative z is drawn whole, in its own order, before its parent",
         [](auto& t, Node* s) {
             // The draw order is behindBehind, behind, behindOver, parent: behindOver's z of 1
             // counts within `behind` and cannot bring it over the parent.
             Node* parent = t.child(s);
             t.listen(parent, "parent", false);
             Node* behind = t.child(parent, -1);
             t.listen(behind, "behind", false);
             t.listen(t.child(behind, 1), "behindOver", false);
             t.listen(t.child(behind, -1), "behindBehind", false);
         },
         "parent:began behindOver:began behind:began behindBehind:began"},
        {"a z-order change takes effect at the next touch",
         [](auto& t, Node* s) {
             // By arrival b would be first. The z changes after both listeners are registered, so
             // the order has to come from the nodes as they stand at the touch, not from
             // registration.
             Node* a = t.child(s);
             t.listen(a, "a", false);
             t.listen(t.child(s), "b", false);
             a->setLocalZOrder(1);
         },
         "a:began b:began"},
        {"two listeners of one node in order of registration",
         [](auto& t, Node* s) {
             // Unlike siblings, where the later one hears first, listeners of one node run in the
             // order they were added.
             Node* a = t.child(s);
             t.listen(a, "first", false);
             t.listen(a, "second", false);
         },
         "first:began second:began"},
        {"negative fixed priorities before the scene graph, positive after, each ascending",
         [](auto& t, Node* s) {
             // Registered out of order on purpose: 3, -1, node, 1, -5 must be heard as -5, -1,
             // node, 1, 3.
             t.listenFixed(3, "plus3", false);
             t.listenFixed(-1, "minus1", false);
             t.listen(t.child(s), "node", false);
             t.listenFixed(1, "plus1", false);
             t.listenFixed(-5, "minus5", false);
         },
         "minus5:began minus1:began node:began plus1:began plus3:began"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build(*this, scene);
        // Taps once; as nobody claims the touch, its end is not reported and only "began" entries
        // appear.
        tap();
        EXPECT_EQ(heard(), c.expected);
        scene->removeAllChildren();
        // Listeners with a fixed priority belong to no node, so removing the children would leave
        // them for the next row.
        dispatcher().removeAllEventListeners();
        log.clear();
    }
}

// Two listeners, front and back; one finger goes down, moves and lifts (or is cancelled).
TEST_F(EventDispatcherTest, ClaimsAndSwallowingDecideWhoHearsTheRestOfTheTouch) {
    struct Case {
        const char* name;
        // A listener claims a touch by returning true from onTouchBegan; only then does it hear
        // the moves and the end.
        bool frontClaims;
        bool frontSwallows;
        bool backClaims;
        bool cancelled;
        const char* expected;
    };
    const Case cases[] = {
        {"a swallowing claim keeps the touch from the back", true, true, true, false,
         "front:began front:moved front:ended"},
        {"a claim without swallowing lets the back claim too", true, false, true, false,
         "front:began back:began front:moved back:moved front:ended back:ended"},
        {"swallowing applies to claimed touches only", false, true, true, false,
         "front:began back:began back:moved back:ended"},
        {"a touch nobody claims gets no move and no end", false, false, false, false,
         "front:began back:began"},
        {"a claimed touch that is cancelled reports the cancel", true, true, true, true,
         "front:began front:moved front:cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The back node is added first, so the front one is drawn over it and is asked first.
        listen(child(scene), "back", c.backClaims);
        listen(child(scene), "front", c.frontClaims, c.frontSwallows);
        begin();
        move();
        c.cancelled ? cancel() : end();
        // The finger is gone: a late move for its id reaches nobody.
        move();
        EXPECT_EQ(heard(), c.expected);
        scene->removeAllChildren();
        dispatcher().removeAllEventListeners();
    }
}

TEST_F(EventDispatcherTest, ListenersOfAbsentOrPausedNodesAreSilentUntilTheyComeBack) {
    struct Case {
        const char* name;
        // Makes the listener deaf in one particular way; `restore` then undoes it as far as it can
        // be undone.
        std::function<void(EventDispatcherTest&, Node* parent, Node* node,
                           EventListenerTouchOneByOne* listener)>
            silence;
        std::function<void(EventDispatcherTest&, Node* parent, Node* node,
                           EventListenerTouchOneByOne* listener)>
            restore;
        // False where silencing removed the listener itself, so that putting the node back brings
        // nothing to hear.
        bool comesBack;
    };
    // The argument of removeFromParentAndCleanup makes the difference between two rows: with false
    // the listener stays registered and wakes when the node returns, with true it is gone for
    // good. The dispatcher row changes state that the row's cleanup does not reset, so its restore
    // step is also what lets the later rows hear anything.
    const Case cases[] = {
        {"node taken off stage and put back",
         [](auto&, Node*, Node* n, auto*) { n->removeFromParentAndCleanup(false); },
         [](auto&, Node* p, Node* n, auto*) { p->addChild(n); }, true},
        {"node paused and resumed", [](auto&, Node*, Node* n, auto*) { n->pause(); },
         [](auto&, Node*, Node* n, auto*) { n->resume(); }, true},
        {"listener disabled and enabled",
         [](auto&, Node*, Node*, auto* l) { l->setEnabled(false); },
         [](auto&, Node*, Node*, auto* l) { l->setEnabled(true); }, true},
        {"dispatcher disabled and enabled",
         [](auto& t, Node*, Node*, auto*) { t.dispatcher().setEnabled(false); },
         [](auto& t, Node*, Node*, auto*) { t.dispatcher().setEnabled(true); }, true},
        {"listener removed",
         [](auto& t, Node*, Node*, auto* l) { t.dispatcher().removeEventListener(l); },
         [](auto&, Node*, Node*, auto*) {}, false},
        {"node cleaned up on removal and added again",
         [](auto&, Node*, Node* n, auto*) { n->removeFromParentAndCleanup(true); },
         [](auto&, Node* p, Node* n, auto*) { p->addChild(n); }, false},
        {"ancestor's listeners removed recursively",
         [](auto& t, Node* p, Node*, auto*) {
             // The listener sits on the child, not on `p`; the true extends the removal to the
             // nodes below.
             t.dispatcher().removeEventListenersForTarget(p, true);
         },
         [](auto&, Node*, Node*, auto*) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = child(scene);
        // Holds the node while it is off the scene, as the rows that remove it add the same node
        // again.
        RefPtr<Node> node(Node::create());
        // Registered before the node is on stage: it starts to hear when it enters.
        EventListenerTouchOneByOne* listener = listen(node, "node");
        // Keeps the raw `listener` pointer usable after a row has taken the listener out of the
        // dispatcher.
        RefPtr<EventListenerTouchOneByOne> keep(listener);
        parent->addChild(node);
        tap();
        EXPECT_EQ(heard(), "node:began node:ended");
        c.silence(*this, parent, node, listener);
        tap();
        EXPECT_EQ(heard(), "");
        c.restore(*this, parent, node, listener);
        tap();
        EXPECT_EQ(heard(), c.comesBack ? "node:began node:ended" : "");
        scene->removeAllChildren();
        dispatcher().removeAllEventListeners();
    }
}

// Visibility is for the handlers to judge: a hidden node's listener hears the whole touch from
// the place where the node would be drawn, and one that refuses while hidden lets the touch
// through to the nodes behind.
TEST_F(EventDispatcherTest, ListenersOfHiddenNodesHearTouchesAndTheirHandlersDecide) {
    for (const bool hideAncestor : {false, true}) {
        SCOPED_TRACE(hideAncestor ? "ancestor hidden" : "node hidden");
        listen(child(scene), "back", true);
        Node* parent = child(scene);
        Node* node = child(parent);
        (hideAncestor ? parent : node)->setVisible(false);
        // Claims and swallows without looking at visibility, so at first the back listener hears
        // nothing.
        EventListenerTouchOneByOne* front = listen(node, "front", true, true);
        begin();
        move();
        end();
        EXPECT_EQ(heard(), "front:began front:moved front:ended");

        front->onTouchBegan = [this, node](Touch*, Event*) {
            log.push_back("front:began");
            // Walks up to the root because in the second pass the parent is the hidden one, not
            // the node itself.
            for (const Node* n = node; n; n = n->getParent()) {
                if (!n->isVisible()) {
                    return false;
                }
            }
            return true;
        };
        begin();
        move();
        end();
        // The front listener is still set to swallow, but it refused the touch, so the back one
        // may claim it.
        EXPECT_EQ(heard(), "front:began back:began back:moved back:ended");
        scene->removeAllChildren();
        dispatcher().removeAllEventListeners();
    }
}

TEST_F(EventDispatcherTest, FingerLiftedWhileItsListenerIsOffStageLeavesNoClaimBehind) {
    RefPtr<Node> node(child(scene));
    EventListenerTouchOneByOne* listener = listen(node, "node");
    // Keeps the Touch object alive after the finger has lifted, so that isClaimed() can be asked
    // about it at the end.
    RefPtr<Touch> claimed;
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        log.push_back("node:began");
        claimed = touch;
        return true;
    };
    begin();
    ASSERT_TRUE(claimed);
    EXPECT_TRUE(listener->isClaimed(claimed));
    // Without cleanup the listener stays registered, but off stage it does not hear the end() that
    // follows.
    node->removeFromParentAndCleanup(false);
    end();
    scene->addChild(node);
    // The node is back on stage. A claim left over from the first touch would show here as a
    // "node:moved" or "node:ended" entry.
    move();
    end();
    EXPECT_FALSE(listener->isClaimed(claimed));
    EXPECT_EQ(heard(), "node:began");
}

TEST_F(EventDispatcherTest, HandlersMayAddAndRemoveListenersWhileATouchIsDispatched) {
    Node* back = child(scene);
    Node* front = child(scene);
    // Its z of 1 puts it before `front`, so the wait of its listener for the second tap is not a
    // matter of order.
    Node* added = child(scene, 1);
    EventListenerTouchOneByOne* backListener = listen(back, "back", false);
    EventListenerTouchOneByOne* frontListener = makeListener("front", false, false);
    frontListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("front:began");
        // Only the first touch changes the listeners. Clearing the pointer ends this branch for
        // later touches and keeps a removed listener from being used again.
        if (backListener) {
            dispatcher().removeEventListener(backListener);
            backListener = nullptr;
            listen(added, "added", false);
        }
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(frontListener, front);

    // The removed listener is skipped at once; the added one, though in front, waits for the
    // next touch.
    tap();
    EXPECT_EQ(heard(), "front:began");
    tap();
    EXPECT_EQ(heard(), "added:began front:began");
}

TEST_F(EventDispatcherTest, HandlerMayTearDownItsOwnNodeDuringTheTouch) {
    RefPtr<Node> popup(child(scene));
    // Lies behind the popup, so it hears a tap only once the popup, which swallows its touches, is
    // gone.
    Node* table = child(scene, -1);
    listen(table, "table", false);
    EventListenerTouchOneByOne* popupListener = makeListener("popup", true, true);
    popupListener->onTouchEnded = [&](Touch*, Event*) {
        log.push_back("popup:ended");
        // The handler runs inside the listener that this tears down. The dispatcher has to hold
        // both listener and node until the call returns, or the lambda would be destroyed while it
        // runs.
        popup->removeFromParent();
        popup.reset(); // the last reference: node and listener would go now if nothing held them
    };
    dispatcher().addEventListenerWithSceneGraphPriority(popupListener, popup);
    step(); // drains the pool: the scene and `popup` hold the only references
    tap();
    tap();
    // The first tap goes to the popup alone; the second finds no popup and reaches the table.
    EXPECT_EQ(heard(), "popup:began popup:ended table:began");
}

TEST_F(EventDispatcherTest, CustomEventsReachTheListenersOfTheirNameWithTheSendersData) {
    int data = 7;
    std::vector<std::string> heardBy;
    // Makes a callback that notes its name and checks the address of the data, so a copy holding
    // the same 7 would not pass.
    auto record = [&](const char* who) {
        return [&heardBy, &data, who](EventCustom* event) {
            EXPECT_EQ(event->getUserData(), &data);
            heardBy.emplace_back(who);
        };
    };
    dispatcher().addCustomEventListener("size", record("fixed1"));
    dispatcher().addCustomEventListener("consent", record("other"));
    dispatcher().addCustomEventListener("size", record("fixed2"));
    Node* hidden = child(scene);
    hidden->setVisible(false);
    dispatcher().addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("size", record("hiddenNode")), hidden);
    RefPtr<Node> offStage(Node::create());
    dispatcher().addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("size", record("offStage")), offStage);

    // A custom event is a message, not a touch: hidden nodes hear it, nodes off stage do not.
    dispatcher().dispatchCustomEvent("size", &data);
    // The scene-graph listener comes before the fixed ones although it was added after them; those
    // two keep their order of registration.
    EXPECT_EQ(heardBy, (std::vector<std::string>{"hiddenNode", "fixed1", "fixed2"}));

    heardBy.clear();
    // Removes by name whatever the kind of priority: hiddenNode falls silent along with fixed1 and
    // fixed2, while the "consent" listener stays.
    dispatcher().removeCustomEventListeners("size");
    dispatcher().dispatchCustomEvent("size", &data);
    dispatcher().dispatchCustomEvent("consent", &data);
    EXPECT_EQ(heardBy, (std::vector<std::string>{"other"}));
}

TEST_F(EventDispatcherTest, CustomListenerMayRemoveItselfOrStopTheEvent) {
    int selfRemoving = 0;
    int later = 0;
    // Declared ahead of the lambda, which captures it by reference and so sees the pointer
    // assigned here by the time the event fires.
    EventListenerCustom* once = nullptr;
    once = dispatcher().addCustomEventListener("done", [&](EventCustom*) {
        ++selfRemoving;
        dispatcher().removeEventListener(once); // the pattern of a one-shot wait
    });
    dispatcher().addCustomEventListener("done", [&](EventCustom* event) {
        ++later;
        event->stopPropagation();
    });
    int stopped = 0;
    dispatcher().addCustomEventListener("done", [&](EventCustom*) { ++stopped; });
    step(); // drains the pool: the dispatcher holds the only reference to `once`

    dispatcher().dispatchCustomEvent("done");
    dispatcher().dispatchCustomEvent("done");
    // The first event runs `once`, then the second listener, which stops it. The next finds `once`
    // gone and is stopped at the same place, so the counts are 1, 2 and 0.
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(later, 2);
    EXPECT_EQ(stopped, 0);
}

} // namespace
} // namespace engine::testing
