// The action manager through nodes on a running scene: ownership, stopping, pausing, and changes
// to the action lists made from inside a running action.

#include "engine/actions/ActionManager.h"

#include "ActionTestFixture.h"

#include <functional>
#include <memory>

namespace {

using namespace engine;

class ActionManagerTest : public ActionFixture, public ::testing::Test {
protected:
    void SetUp() override { setUpStage(); }
    void TearDown() override { tearDownStage(); }

    ActionManager* manager() const { return director->getActionManager(); }
};

// Counts its destruction, so a test sees when the last reference to it went.
class Probe : public Node {
public:
    static Probe* create(int& destroyed) {
        auto* probe = new Probe(destroyed);
        probe->autorelease();
        return probe;
    }
    ~Probe() override { ++destroyed; }

private:
    explicit Probe(int& destroyed)
        : destroyed(destroyed) {}
    int& destroyed;
};

TEST_F(ActionManagerTest, RetainsActionsWhileTheyRunButNotTheirTargets) {
    const auto token = std::make_shared<int>(); // shared by the call while the call lives
    const auto nodeReferences = node->getReferenceCount();
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([token] {})));
    EXPECT_EQ(node->getReferenceCount(), nodeReferences);

    AutoreleasePool::getInstance().clear(); // only the manager holds the action now
    EXPECT_EQ(token.use_count(), 2);
    runFrames(5);
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 1u);
    runFrames(1);
    EXPECT_EQ(token.use_count(), 1); // finished, stopped and released
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StopByTagTakesTheFirstMatchOrAllAndLeavesTheNodeWhereItWas) {
    Action* move = MoveTo::create(1, Vec2(60, 0));
    move->setTag(1);
    node->runAction(move);
    for (int tag : {5, 5, 6}) {
        Action* wait = DelayTime::create(10);
        wait->setTag(tag);
        node->runAction(wait);
    }
    runFrames(30);
    node->stopActionByTag(1);
    const Vec2 stoppedAt = node->getPosition();
    EXPECT_NEAR(stoppedAt.x, 30, 1e-3);
    runFrames(30);
    EXPECT_EQ(node->getPosition(), stoppedAt);
    EXPECT_EQ(node->getActionByTag(1), nullptr);

    Action* firstFive = node->getActionByTag(5);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_NE(node->getActionByTag(5), nullptr);
    EXPECT_NE(node->getActionByTag(5), firstFive);
    node->stopAllActionsByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_NE(node->getActionByTag(6), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, PausedNodeResumesItsActionWhereItStopped) {
    node->runAction(MoveTo::create(1, Vec2(60, 0)));
    runFrames(30);
    node->pause();
    const Vec2 pausedAt = node->getPosition();
    runFrames(100);
    EXPECT_EQ(node->getPosition(), pausedAt);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    node->resume();
    runFrames(29);
    EXPECT_LT(node->getPositionX(), 60);
    runFrames(1);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, NodeOffStageHoldsItsActionsUntilItEnters) {
    RefPtr<Node> offStage = Node::create();
    offStage->runAction(MoveBy::create(0.1f, Vec2(6, 0)));
    runFrames(10);
    EXPECT_EQ(offStage->getPosition(), Vec2(0, 0));
    scene->addChild(offStage);
    runFrames(6);
    EXPECT_EQ(offStage->getPosition(), Vec2(6, 0));
}

TEST_F(ActionManagerTest, ActionRunDuringAFrameIsFirstSteppedInTheNext) {
    Node* other = makeNode();
    node->runAction(
        CallFunc::create([other] { other->runAction(MoveBy::create(1, Vec2(60, 0))); }));
    runFrames(1);
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    runFrames(59);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    runFrames(1);
    EXPECT_EQ(other->getPosition(), Vec2(60, 0));
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

// A card's move: a tagged eased move whose end callback starts the next tagged move on the same
// node, stopping the one by that tag first (which is the sequence that is running the callback).
TEST_F(ActionManagerTest, MoveEndCallbackStartsTheNextTaggedMoveOnTheSameNode) {
    constexpr int kMoveTag = 1;
    const Vec2 a(100, 0);
    const Vec2 b(100, 100);
    const Vec2 c(0, 50);
    std::vector<Vec2> queued{b};
    std::vector<std::pair<int, Vec2>> arrivals;
    std::function<void(Vec2)> moveTo = [&](Vec2 destination) {
        node->stopActionByTag(kMoveTag);
        auto* move = Sequence::create(EaseInOut::create(MoveTo::create(0.27f, destination), 2),
                                      CallFunc::create([&] {
                                          arrivals.emplace_back(frame, node->getPosition());
                                          if (!queued.empty()) {
                                              const Vec2 next = queued.back();
                                              queued.pop_back();
                                              moveTo(next);
                                          }
                                      }),
                                      mark()); // fires only in a sequence that did not stop itself
        move->setTag(kMoveTag);
        node->runAction(move);
    };

    moveTo(a);
    runFrames(17);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0], std::make_pair(17, a));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NE(node->getActionByTag(kMoveTag), nullptr);

    // A request from outside cuts the running move off; the node goes on from where it is.
    runFrames(8);
    const Vec2 cutAt = node->getPosition();
    EXPECT_GT(cutAt.y, 0);
    EXPECT_LT(cutAt.y, 100);
    moveTo(c);
    runFrames(16);
    EXPECT_EQ(arrivals.size(), 1u);
    runFrames(1);
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[1], std::make_pair(42, c));
    EXPECT_EQ(calls, std::vector<int>{42}); // the moves to a and b never got past their ends
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CallStoppingItsNodesActionsStopsThemBeforeTheyStep) {
    Node* other = makeNode();
    node->runAction(Sequence::create(DelayTime::create(0.1f),
                                     CallFunc::create([this] { node->stopAllActions(); }), mark()));
    node->runAction(MoveBy::create(1, Vec2(60, 0))); // stepped after the call in each frame
    other->runAction(MoveBy::create(1, Vec2(60, 0)));
    runFrames(6);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-4);
    EXPECT_NEAR(other->getPositionX(), 6, 1e-4);
    runFrames(10);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-4);
    EXPECT_NEAR(other->getPositionX(), 16, 1e-4);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The win's poll: check at once and every 0.1 s, and stop the repeating action by its tag from
// inside the check when the wait is over; what follows runs exactly once.
TEST_F(ActionManagerTest, RepeatForeverStoppingItselfFromItsCallEndsAtOnce) {
    constexpr int kPollTag = 999;
    int checks = 0;
    int finished = 0;
    auto* poll = RepeatForever::create(Sequence::create(CallFunc::create([&] {
                                                            ++checks;
                                                            if (checks < 3) {
                                                                return;
                                                            }
                                                            node->stopActionByTag(kPollTag);
                                                            ++finished;
                                                        }),
                                                        DelayTime::create(0.1f), mark()));
    poll->setTag(kPollTag);
    node->runAction(poll);
    runFrames(60);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(calls, (std::vector<int>{6, 12})); // rounds 1 and 2 only
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, RemoveSelfDestroysTheNodeMidFrameAndItsOtherActionsGoWithIt) {
    int destroyed = 0;
    Probe* probe = Probe::create(destroyed);
    scene->addChild(probe);
    probe->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
    probe->runAction(MoveBy::create(1, Vec2(60, 0)));
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    runFrames(5);
    EXPECT_EQ(destroyed, 0);
    runFrames(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 1u); // only the other node's move
    runFrames(54);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
}

} // namespace
