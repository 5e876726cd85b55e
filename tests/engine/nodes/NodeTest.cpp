/*
 * Checks a scene-graph node: how its transform is composed, in what order a tree is drawn, how
 * opacity and colour reach descendants, how children are found, and what entering, leaving and
 * cleanup do. The geometry tests compare against numbers worked out by hand, while those on
 * drawing and life cycle use a node that writes its events to the fixture's log. Tests that need
 * nodes on stage first run a scene on the shared director, and the engine is reset after each
 * test. Where earlier events would get in the way, the log is cleared just before the step under
 * test.
 */
#include "engine/nodes/Node.h"

#include "engine/actions/MoveBy.h"
#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::AffineTransform;
using engine::Color3B;
using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Scene;
using engine::Size;
using engine::Vec2;

// Rotations go through sines and cosines in float, so results land near the exact value, not on
// it.
constexpr float kTolerance = 1e-3f;

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance);
}

// A node that reports its draws and its life on stage.
class Probe : public Node {
public:
    // The probe is autoreleased, so a caller that wants to keep it needs a parent or a RefPtr to
    // hold it. The log is not owned and must outlive the probe, which still writes to it on
    // leaving the stage.
    static Probe* create(std::string name, std::vector<std::string>* log) {
        auto* probe = new Probe(std::move(name), log);
        probe->init();
        probe->autorelease();
        return probe;
    }

    // The renderer is ignored, which is why the tests can visit a tree of probes with a null one.
    void draw(engine::Renderer*, const AffineTransform& transform) override {
        lastDrawTransform = transform;
        log->push_back(name);
    }
    // The base call comes first and takes the children on stage, so a child's line precedes its
    // parent's. The hook runs last, when the node has already entered.
    void onEnter() override {
        Node::onEnter();
        log->push_back("enter " + name);
        if (onEnterHook) {
            onEnterHook();
        }
    }
    // The line is written before the base call passes the exit down, so a parent's line precedes
    // its children's. The hook runs once the whole subtree has left.
    void onExit() override {
        log->push_back("exit " + name);
        Node::onExit();
        if (onExitHook) {
            onExitHook();
        }
    }
    // Logged after the base call, so descendants report their cleanup before this node does.
    void cleanup() override {
        Node::cleanup();
        log->push_back("cleanup " + name);
    }

    AffineTransform lastDrawTransform;
    // Both hooks may stay empty. They let a test change the tree in the middle of an enter or exit
    // pass.
    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;

private:
    Probe(std::string name, std::vector<std::string>* log)
        : name(std::move(name))
        , log(log) {}

    std::string name;
    std::vector<std::string>* log;
};

class NodeTest : public ::testing::Test {
protected:
    // The director is shared by all tests in the process, so a scene left running here would carry
    // over into the next one.
    void TearDown() override { test_support::EngineScope::reset(); }

    // A running scene, so that nodes added to it are on stage.
    Scene* stage() {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One turn of the loop with no time passing lets the director start the scene without
        // advancing timers or actions.
        Director::getInstance()->mainLoop(0);
        return scene;
    }

    // Outlives the teardown, in which nodes still on stage leave it.
    std::vector<std::string> log;
};

// One placement and one point to follow: contentPoint in the node's own space must land on
// parentPoint in the parent's space, and the inverse must lead back.
struct TransformCase {
    const char* what;
    Vec2 anchor;
    // Changes only what the position refers to, the corner instead of the anchor. Scale and
    // rotation still pivot on the anchor.
    bool ignoreAnchor;
    Size size;
    Vec2 position;
    Vec2 scale;
    float rotation;
    float skewX;
    Vec2 contentPoint;
    Vec2 parentPoint;
};

TEST_F(NodeTest, PlacesContentByAnchorScaleRotationAndSkew) {
    // In the first case the corner lies 50 left of and 25 below the anchor, which sits at (200,
    // 100), giving (150, 75). Scale 2 doubles those offsets, giving (100, 50). With the anchor
    // ignored and the position at zero, the anchor stays at (50, 25) and the doubled offsets put
    // the corner at (-50, -25). In the flip case (2, 2) scales to (6, -2) and moves by (5, 5) to
    // (11, 3). In the pivoting rotation (100, 25) is 50 right of the anchor and turns to 50 below
    // it, at (200, 50).
    const TransformCase cases[] = {
        {"anchor sits at the position",
         {0.5f, 0.5f},
         false,
         {100, 50},
         {200, 100},
         {1, 1},
         0,
         0,
         {0, 0},
         {150, 75}},
        {"ignored anchor: corner at the position",
         {0.5f, 0.5f},
         true,
         {100, 50},
         {200, 100},
         {1, 1},
         0,
         0,
         {0, 0},
         {200, 100}},
        {"scale pivots on the anchor",
         {0.5f, 0.5f},
         false,
         {100, 50},
         {200, 100},
         {2, 2},
         0,
         0,
         {0, 0},
         {100, 50}},
        {"scale pivots on the anchor, anchor ignored",
         {0.5f, 0.5f},
         true,
         {100, 50},
         {0, 0},
         {2, 2},
         0,
         0,
         {0, 0},
         {-50, -25}},
        {"x and y scale apart, with a flip",
         {0, 0},
         false,
         {10, 10},
         {5, 5},
         {3, -1},
         0,
         0,
         {2, 2},
         {11, 3}},
        {"rotation is clockwise", {0, 0}, false, {10, 10}, {0, 0}, {1, 1}, 90, 0, {1, 0}, {0, -1}},
        {"rotation pivots on the anchor",
         {0.5f, 0.5f},
         false,
         {100, 50},
         {200, 100},
         {1, 1},
         90,
         0,
         {100, 25},
         {200, 50}},
        {"skew x leans the top to the right",
         {0, 0},
         false,
         {10, 10},
         {0, 0},
         {1, 1},
         0,
         45,
         {0, 10},
         {10, 10}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setContentSize(c.size);
        node->setPosition(c.position);
        node->setScale(c.scale.x, c.scale.y);
        node->setRotation(c.rotation);
        node->setSkewX(c.skewX);
        expectNear(node->getNodeToParentTransform().apply(c.contentPoint), c.parentPoint);
        // No case has a zero scale, which would leave the transform without an inverse.
        expectNear(node->getParentToNodeTransform().apply(c.parentPoint), c.contentPoint);
    }
}

TEST_F(NodeTest, BoundingBoxCoversTheTransformedContentInTheParentsSpace) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float scale;
        float rotation;
        Rect expected;
    };
    // Expected boxes are given as origin, then size. The quarter turn swaps 100 x 50 to 50 x 100
    // around the centre (200, 100), so the origin is (200 - 25, 100 - 50). In the eighth turn
    // 53.0330 is half the span of 106.0660.
    const Case cases[] = {
        {"plain, centred anchor", {0.5f, 0.5f}, 1, 0, {150, 75, 100, 50}},
        {"scaled around the centre", {0.5f, 0.5f}, 2, 0, {100, 50, 200, 100}},
        {"scaled around the corner", {0, 0}, 2, 0, {200, 100, 200, 100}},
        {"quarter turn around the centre", {0.5f, 0.5f}, 1, 90, {175, 50, 50, 100}},
        // A 100 x 50 box turned by 45 degrees spans 75 * sqrt(2) each way.
        {"eighth turn around the centre",
         {0.5f, 0.5f},
         1,
         45,
         {200 - 53.0330f, 100 - 53.0330f, 106.0660f, 106.0660f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setPosition(200, 100);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        expectNear(node->getBoundingBox(), c.expected);
    }
}

TEST_F(NodeTest, WorldAndNodeSpaceConvertThroughTheWholeParentChain) {
    // Neither root nor child is given a content size, so the anchor adds no offset to the sums
    // below.
    Node* root = Node::create();
    root->setPosition(100, 100);
    root->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setRotation(90);
    root->addChild(child);
    // (1, 0) turns to (0, -1) in the child, lands at (10, -1) in the root, doubled and moved.
    expectNear(child->convertToWorldSpace(Vec2(1, 0)), Vec2(120, 98));
    expectNear(child->convertToNodeSpace(Vec2(120, 98)), Vec2(1, 0));

    // A deeper chain with every kind of transform comes back where it started.
    Node* middle = Node::create();
    middle->setContentSize(Size(80, 60));
    middle->setAnchorPoint(Vec2(0.25f, 0.75f));
    middle->setPosition(40, -10);
    // An uneven scale above a rotated leaf shears the leaf's space, so the way back needs the
    // inverse of the whole matrix, not just one angle and one scale undone.
    middle->setScale(2, 0.5f);
    middle->setSkewY(10);
    child->addChild(middle);
    Node* leaf = Node::create();
    leaf->setContentSize(Size(20, 30));
    leaf->setIgnoreAnchorPointForPosition(true);
    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    leaf->setRotation(-33);
    leaf->setPosition(7, 9);
    middle->addChild(leaf);
    for (Vec2 p : {Vec2(0, 0), Vec2(20, 30), Vec2(-5, 12.5f)}) {
        const Vec2 world = leaf->convertToWorldSpace(p);
        expectNear(leaf->convertToNodeSpace(world), p);
        // Going down from the world to the root must agree with climbing from the leaf through the
        // local transforms, innermost first, stopping short of the root's own.
        expectNear(root->convertToNodeSpace(world),
                   child->getNodeToParentTransform().apply(middle->getNodeToParentTransform().apply(
                       leaf->getNodeToParentTransform().apply(p))));
    }
}

TEST_F(NodeTest, VisitDrawsByZThenArrivalWithNegativeZBeforeTheParent) {
    Probe* parent = Probe::create("P", &log);
    Probe* a = Probe::create("a", &log);
    parent->addChild(a, 0);
    parent->addChild(Probe::create("b", &log), -1);
    parent->addChild(Probe::create("c", &log), 1);
    parent->addChild(Probe::create("d", &log), 0);
    Probe* e = Probe::create("e", &log);
    parent->addChild(e, -1);
    // A z-order ranks a node among its siblings only. At -5 this one still draws after b, which is
    // at -1, and e-over at 5 still draws before P, because both belong to the subtree of e.
    e->addChild(Probe::create("e-under", &log), -5);
    e->addChild(Probe::create("e-over", &log), 5);
    Probe* hidden = Probe::create("hidden", &log);
    hidden->addChild(Probe::create("under-hidden", &log));
    // Hiding a node also silences its subtree, so neither name may turn up in the log.
    hidden->setVisible(false);
    parent->addChild(hidden, 0);

    log.clear();
    parent->visit(nullptr, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e-under", "e", "e-over", "P", "a", "d", "c"}));

    // A new z-order counts as a new arrival; setting the one it has changes nothing.
    a->setLocalZOrder(0);
    log.clear();
    parent->visit(nullptr, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e-under", "e", "e-over", "P", "a", "d", "c"}));
    // At z 1 the node meets c, which was there first, and therefore draws after it.
    a->setLocalZOrder(1);
    log.clear();
    parent->visit(nullptr, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e-under", "e", "e-over", "P", "d", "c", "a"}));
}

TEST_F(NodeTest, ReorderChildMakesItTheNewestArrivalAtItsZ) {
    Probe* parent = Probe::create("P", &log);
    Probe* a = Probe::create("a", &log);
    Probe* b = Probe::create("b", &log);
    parent->addChild(a, 4);
    parent->addChild(b, 4);
    parent->addChild(Probe::create("c", &log), 5);
    Probe* stranger = Probe::create("x", &log);

    // Reordering to the z it already has still sends the child behind its equals, unlike
    // setLocalZOrder, which does nothing for an unchanged value.
    parent->reorderChild(a, 4);
    parent->reorderChild(stranger, 4); // not a child: nothing
    log.clear();
    parent->visit(nullptr, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"P", "b", "a", "c"}));
    EXPECT_EQ(stranger->getParent(), nullptr);

    // Lifts b above c at 5. The new z must also be stored in the node, as the getter shows.
    parent->reorderChild(b, 6);
    log.clear();
    parent->visit(nullptr, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"P", "a", "c", "b"}));
    EXPECT_EQ(b->getLocalZOrder(), 6);
}

TEST_F(NodeTest, DrawReceivesTheModelViewOfTheNode) {
    Probe* parent = Probe::create("P", &log);
    parent->setPosition(10, 20);
    Probe* child = Probe::create("c", &log);
    child->setPosition(1, 2);
    child->setScale(3);
    parent->addChild(child);
    // Stands for whatever transform the caller of visit has already set up. It must end up outside
    // the node's own placement.
    const AffineTransform camera = AffineTransform::translation(100, 0);
    parent->visit(nullptr, camera);
    // The right-hand factor applies first, so the child's scale does not touch the camera's shift.
    // The other way round tx would be 3 * 100 + 11 = 311.
    const AffineTransform expected = camera * child->getNodeToWorldTransform();
    const AffineTransform& drawn = child->lastDrawTransform;
    for (auto [got, want] : {std::pair{drawn.a, expected.a},
                             {drawn.b, expected.b},
                             {drawn.c, expected.c},
                             {drawn.d, expected.d},
                             {drawn.tx, expected.tx},
                             {drawn.ty, expected.ty}}) {
        EXPECT_NEAR(got, want, kTolerance);
    }
    // 100 from the camera, 10 from the parent and 1 from the child. This figure does not depend on
    // the engine's own matrix product, as the comparison above does.
    EXPECT_NEAR(drawn.tx, 111, kTolerance);
}

TEST_F(NodeTest, OpacityAndColourCascadeToDescendantsWhereSwitchedOn) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    child->setOpacity(128);
    child->setColor(Color3B{128, 255, 255});
    parent->setOpacity(128);
    parent->setColor(Color3B{255, 128, 0});
    // A plain node keeps its opacity and colour to itself unless told otherwise.
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 255, 255}));
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    // Detached without cleanup, as it joins the same parent again below.
    parent->removeChild(child, false);

    // Joining a cascading parent picks up its displayed values, all the way down.
    for (Node* node : {parent, child}) {
        node->setCascadeOpacityEnabled(true);
        node->setCascadeColorEnabled(true);
    }
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 64); // 128 * 128 / 255 = 64.25
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // Each channel multiplies on its own: 255 * 128, 128 * 255 and 0 * 255, each over 255.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 128, 0}));
    EXPECT_EQ(grandchild->getDisplayedColor(), (Color3B{128, 128, 0}));

    parent->setOpacity(255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    parent->setOpacity(51);
    EXPECT_EQ(child->getDisplayedOpacity(), 26); // 25.6 rounds up
    // The node's own opacity stays as set. Only the displayed one is derived, so repeated changes
    // to the parent do not wear it down.
    EXPECT_EQ(child->getOpacity(), 128);

    // A parent that does not cascade shows its children with their own values.
    parent->setCascadeOpacityEnabled(false);
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 255, 255}));
    // Switching the cascade either way takes effect at once, with no new opacity being set: 51 *
    // 128 / 255 gives 26 again.
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 26);

    // Leaving the parent drops what it passed down.
    parent->removeChild(child, false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // The 128 comes from child, which still cascades after leaving its own parent.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, TagsAndNamesFindChildren) {
    Node* parent = Node::create();
    Node* plain = Node::create();
    EXPECT_EQ(plain->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(Node::INVALID_TAG, -1);
    parent->addChild(plain);
    Node* tagged = Node::create();
    // The second argument is the z-order. A third one is the tag if it is an integer and the name
    // if it is a string, as below.
    parent->addChild(tagged, 3, 15);
    Node* named = Node::create();
    parent->addChild(named, 0, std::string("shadow"));

    EXPECT_EQ(parent->getChildByTag(15), tagged);
    EXPECT_EQ(tagged->getLocalZOrder(), 3);
    EXPECT_EQ(parent->getChildByName("shadow"), named);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    EXPECT_EQ(parent->getChildByName("none"), nullptr);

    parent->removeChildByTag(15);
    parent->removeChildByName("shadow");
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(tagged->getParent(), nullptr);
}

TEST_F(NodeTest, EnterExitAndCleanupReachEveryDescendant) {
    Scene* scene = stage();
    Probe* branch = Probe::create("branch", &log);
    Probe* leaf = Probe::create("leaf", &log);
    // Joining a parent that is off stage enters nothing; the log below holds only lines from the
    // later joining of the scene.
    branch->addChild(leaf);
    EXPECT_FALSE(leaf->isRunning());
    EXPECT_EQ(leaf->getScene(), nullptr);

    scene->addChild(branch);
    EXPECT_EQ(log, (std::vector<std::string>{"enter leaf", "enter branch"}));
    EXPECT_TRUE(leaf->isRunning());
    EXPECT_EQ(leaf->getScene(), scene);

    log.clear();
    // Without this reference nothing would be sure to hold the branch once its parent lets go. The
    // leaf is held by the branch in turn.
    const engine::RefPtr<Node> keep(branch);
    branch->removeFromParentAndCleanup(false);
    // Exits run from the top down, the reverse of entering. No cleanup line appears, since cleanup
    // was declined.
    EXPECT_EQ(log, (std::vector<std::string>{"exit branch", "exit leaf"}));
    EXPECT_FALSE(leaf->isRunning());

    log.clear();
    scene->addChild(branch);
    scene->removeChild(branch, true);
    // Cleanup comes after the whole subtree has left the stage, and runs from the bottom up.
    EXPECT_EQ(log, (std::vector<std::string>{"enter leaf", "enter branch", "exit branch",
                                             "exit leaf", "cleanup leaf", "cleanup branch"}));
}

TEST_F(NodeTest, CallbacksActionsAndListenersPauseOffStageAndEndAtCleanup) {
    Director* director = Director::getInstance();
    Scene* scene = stage();
    Node* node = Node::create();
    const engine::RefPtr<Node> keep(node);
    int ticks = 0;
    // With an interval of 0 the callback runs once per turn of the main loop, so ticks counts the
    // turns for which the node was on stage.
    node->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    // 600 units in 10 seconds is 60 a second, so one turn of 1/60 second moves the node by 1.
    node->runAction(engine::MoveBy::create(10, Vec2(600, 0)));
    // Held here: the cleanup below unregisters the listener, which then has no other owner.
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener(
        engine::EventListenerTouchOneByOne::create());
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), node);

    // Off stage from the start: everything waits.
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_TRUE(listener->isPaused());

    scene->addChild(node);
    EXPECT_FALSE(listener->isPaused());
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(node->getPositionX(), 1, kTolerance);

    // Leaving without cleanup only pauses: the action and the callback are still there below,
    // ready to resume, but the turn of the loop moves neither.
    node->removeFromParentAndCleanup(false);
    EXPECT_TRUE(listener->isPaused());
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(node->getPositionX(), 1, kTolerance);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(node->isScheduled("tick"));

    scene->addChild(node);
    // Leaving with cleanup ends all three for good. Entering once more further down must not bring
    // them back, so ticks stays at 1.
    scene->removeChild(node, true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_FALSE(listener->isRegistered());
    scene->addChild(node);
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeTest, ActionsAreFoundAndStoppedByTag) {
    Scene* scene = stage();
    Node* node = Node::create();
    scene->addChild(node);
    // Shares its tag with the next action, to tell stopping one match from stopping them all.
    engine::Action* slow = node->runAction(engine::MoveBy::create(5, Vec2(10, 0)));
    slow->setTag(7);
    engine::Action* other = node->runAction(engine::MoveBy::create(5, Vec2(0, 10)));
    other->setTag(7);
    node->runAction(engine::MoveBy::create(5, Vec2(0, 1)))->setTag(8);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(node->getActionByTag(7), slow);

    // Stops the first match only, the one added earliest, so the lookup now finds the second.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), other);
    node->stopAllActionsByTag(8);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAction(other);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeTest, ChangeSerialMovesOnlyForRealChangesOnStage) {
    Scene* scene = stage();
    Node* node = Node::create();
    scene->addChild(node);
    // Gives the node known values, so that the cases setting the same ones again really change
    // nothing.
    node->setPosition(5, 5);
    node->setOpacity(100);

    struct Case {
        const char* what;
        std::function<void(Node*)> apply;
        bool changes;
    };
    // The cases run in order on one node and build on each other: hiding again changes nothing
    // only because the case before has already hidden the node.
    const Case cases[] = {
        {"same position", [](Node* n) { n->setPosition(5, 5); }, false},
        {"new position", [](Node* n) { n->setPosition(6, 5); }, true},
        {"same opacity", [](Node* n) { n->setOpacity(100); }, false},
        {"new opacity", [](Node* n) { n->setOpacity(101); }, true},
        {"same scale", [](Node* n) { n->setScale(1); }, false},
        {"new scale y", [](Node* n) { n->setScaleY(2); }, true},
        {"new rotation", [](Node* n) { n->setRotation(3); }, true},
        {"new colour",
         [](Node* n) {
             n->setColor(Color3B{1, 2, 3});
         },
         true},
        {"hidden", [](Node* n) { n->setVisible(false); }, true},
        {"hidden again", [](Node* n) { n->setVisible(false); }, false},
        {"new z-order", [](Node* n) { n->setLocalZOrder(4); }, true},
        {"a tag is not seen", [](Node* n) { n->setTag(4); }, false},
        {"child added", [](Node* n) { n->addChild(Node::create()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The serial is shared by all nodes, so a case asks only whether it moved, not by how
        // much.
        const auto before = Node::getChangeSerial();
        c.apply(node);
        EXPECT_EQ(Node::getChangeSerial() != before, c.changes);
    }

    Node* offStage = Node::create();
    const auto before = Node::getChangeSerial();
    offStage->setPosition(1, 1);
    offStage->setOpacity(0);
    EXPECT_EQ(Node::getChangeSerial(), before);
    // Changes made off stage go unnoticed until the node joins the stage, and joining itself
    // counts as a change.
    scene->addChild(offStage);
    EXPECT_NE(Node::getChangeSerial(), before);
}

TEST_F(NodeTest, ChildrenThatCallbacksRemoveAreSkippedSafely) {
    Scene* scene = stage();
    Probe* first = Probe::create("first", &log);
    Probe* second = Probe::create("second", &log);
    scene->addChild(first);
    scene->addChild(second);
    // Leaving takes the sibling along; the sibling must exit once and not be touched again.
    first->onExitHook = [second] { second->removeFromParent(); };
    log.clear();
    // The hook removes the sibling while the scene is still working through its children, so the
    // removal must cope with the list shrinking under it.
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The sibling is removed from inside the first node's exit, cleanup included, so its cleanup
    // line comes before that of the first.
    EXPECT_EQ(log, (std::vector<std::string>{"exit first", "exit second", "cleanup second",
                                             "cleanup first"}));

    // A child that adds a sibling while entering: the newcomer enters exactly once.
    Node* holder = Node::create();
    Probe* opener = Probe::create("opener", &log);
    Probe* newcomer = Probe::create("newcomer", &log);
    opener->onEnterHook = [holder, newcomer] {
        // A second entry of the opener would otherwise try to add a node that already has a
        // parent.
        if (!newcomer->getParent()) {
            holder->addChild(newcomer);
        }
    };
    // The holder is still off stage, so the hook waits until the holder joins the scene.
    holder->addChild(opener);
    log.clear();
    scene->addChild(holder);
    // The newcomer could be entered both by being added and by the pass over the holder's
    // children; just one of them may do it.
    EXPECT_EQ(log, (std::vector<std::string>{"enter opener", "enter newcomer"}));
}

TEST_F(NodeTest, RefusesToAdoptANodeThatAlreadyHasAParent) {
#ifdef NDEBUG
    // With assertions compiled out the refusal is silent: the call returns and both trees stay as
    // they were.
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    // The first node has no parent of its own, so this has to be refused by looking at the
    // ancestors of the node it would join.
    child->addChild(first); // a cycle
    EXPECT_EQ(child->getChildrenCount(), 0u);
#else
    Node* first = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    // The statement runs in a separate process, which must die with this text in its error output,
    // so the tree in this process is not affected.
    EXPECT_DEATH(Node::create()->addChild(child), "already has a parent");
#endif
}

} // namespace
