/*
 * Steps a Director by hand with fixed frames and checks what each frame does and in what order. A
 * scene asked for takes over only in the next mainLoop, so the tests run one frame before they
 * look at the running scene. Scenes that log their life on stage make the order of a switch
 * comparable as a list. Further tests cover pausing against stopping, when a redraw is due, how
 * many frames may pass with nothing to do, and what is left after the director is destroyed.
 */
#include "engine/app/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/app/GLView.h"
#include "engine/app/Scheduler.h"
#include "engine/nodes/Scene.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Scene;

// One sixtieth of a second, so a timer of 0.1 s is due on the sixth frame and a move of 60 units
// in a second makes one unit per frame.
constexpr float kFrame = 1.0f / 60;

// A scene that reports its life on stage and its destruction.
class LoggingScene : public Scene {
public:
    // Returned autoreleased: unless the director takes the scene over, it dies when the pool is
    // cleared. The log is only borrowed and must outlive the scene, as the destructor still writes
    // to it.
    static LoggingScene* create(std::string name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene(std::move(name), log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~LoggingScene() override { log->push_back("destroy " + name); }

    // Logs after the base class has entered, while onExit logs before the base class leaves, so
    // both entries are written while the scene is on stage.
    void onEnter() override {
        Scene::onEnter();
        log->push_back("enter " + name);
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log->push_back("entered " + name);
    }
    void onExit() override {
        log->push_back("exit " + name);
        Scene::onExit();
    }
    void cleanup() override {
        log->push_back("cleanup " + name);
        Scene::cleanup();
    }

private:
    LoggingScene(std::string name, std::vector<std::string>* log)
        : name(std::move(name))
        , log(log) {}

    std::string name;
    std::vector<std::string>* log;
};

class DirectorTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so scenes that end during the reset can
    // still write to log.
    void TearDown() override { test_support::EngineScope::reset(); }

    // Fetched anew for each test. The pointer is no longer valid after destroyInstance, and a test
    // that goes on from there has to ask again.
    Director* director = Director::getInstance();
    std::vector<std::string> log;
};

TEST_F(DirectorTest, ASceneRunOrReplacedTakesEffectAtTheNextFrame) {
    LoggingScene* first = LoggingScene::create("first", &log);
    int firstTicks = 0;
    // An interval of 0 means a call in each frame.
    first->schedule([&firstTicks](float) { ++firstTicks; }, 0, "tick");
    director->runWithScene(first);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    director->mainLoop(kFrame);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "entered first"}));
    director->mainLoop(kFrame);
    // Two frames ran but only one tick came: the frame that brings the scene in does not yet run
    // its callbacks.
    EXPECT_EQ(firstTicks, 1);

    // Replaced from inside a callback: the old scene finishes its frame, then leaves.
    log.clear();
    LoggingScene* second = LoggingScene::create("second", &log);
    // With no delay this fires in the next frame, in the middle of that frame's callbacks.
    first->scheduleOnce([this, second](float) { director->replaceScene(second); }, 0, "swap");
    director->mainLoop(kFrame);
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_EQ(log, (std::vector<std::string>{"exit first", "cleanup first", "destroy first",
                                             "enter second", "entered second"}));
    // The tick of the frame that asked for the swap still counts, so the old scene was not cut
    // off.
    EXPECT_EQ(firstTicks, 2);

    // Between frames, the last request wins and a scene that was only pending never enters.
    log.clear();
    director->replaceScene(LoggingScene::create("skipped", &log));
    LoggingScene* third = LoggingScene::create("third", &log);
    director->replaceScene(third);
    // Two requests are waiting, yet the scene on stage stays until the next frame.
    EXPECT_EQ(director->getRunningScene(), second);
    director->mainLoop(kFrame);
    EXPECT_EQ(director->getRunningScene(), third);
    // The skipped scene leaves no enter, exit or cleanup entry, only its destruction, which comes
    // after the third scene has entered.
    EXPECT_EQ(log, (std::vector<std::string>{"exit second", "cleanup second", "destroy second",
                                             "enter third", "entered third", "destroy skipped"}));
}

TEST_F(DirectorTest, ActionsStepBeforeNodeCallbacksInTheSameFrame) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    std::vector<float> seenX;
    // One unit per frame. The callback seeing 1 in the first frame proves the action had already
    // stepped; in the opposite order it would see 0 and then 1.
    scene->runAction(engine::MoveBy::create(1, engine::Vec2(60, 0)));
    scene->schedule([&seenX, scene](float) { seenX.push_back(scene->getPositionX()); }, 0, "see");
    director->mainLoop(kFrame);
    director->mainLoop(kFrame);
    ASSERT_EQ(seenX.size(), 2u);
    EXPECT_NEAR(seenX[0], 1, 1e-3);
    EXPECT_NEAR(seenX[1], 2, 1e-3);
}

TEST_F(DirectorTest, PauseHoldsCallbacksAndActionsButNotWorkFromOtherThreads) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    int ticks = 0;
    scene->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    scene->runAction(engine::MoveBy::create(1, engine::Vec2(60, 0)));

    director->pause();
    bool resumedByPost = false;
    // Posted work has to run while paused, or a paused game could not be resumed from another
    // thread.
    director->getScheduler()->performFunctionInMainThread([this, &resumedByPost] {
        resumedByPost = true;
        director->resume();
    });
    director->mainLoop(kFrame);
    EXPECT_TRUE(resumedByPost);
    // The director is already resumed by now, but the frame in which that happened still held back
    // callbacks and actions. They start with the next one.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(scene->getPositionX(), 0);
    EXPECT_FALSE(director->isPaused());
    director->mainLoop(kFrame);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(scene->getPositionX(), 1, 1e-3);

    // A stopped loop runs nothing at all, not even the posted work, until it starts again.
    director->stopAnimation();
    bool posted = false;
    director->getScheduler()->performFunctionInMainThread([&posted] { posted = true; });
    // A stopped frame must not be counted either.
    const auto frames = director->getTotalFrames();
    director->mainLoop(kFrame);
    EXPECT_FALSE(posted);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(director->getTotalFrames(), frames);
    director->startAnimation();
    director->mainLoop(kFrame);
    // The work posted while stopped was kept and runs in the first frame after the restart.
    EXPECT_TRUE(posted);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, RedrawIsNeededAfterAChangeOrASceneSwitchOnly) {
    Scene* scene = Scene::create();
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    EXPECT_TRUE(director->needsRedraw());
    // Drawing settles the need for a redraw. It also counts as a drawn frame, although this
    // fixture sets no renderer.
    director->drawScene();
    EXPECT_FALSE(director->needsRedraw());
    EXPECT_EQ(director->getDrawnFrames(), 1u);

    node->setPosition(1, 0);
    EXPECT_TRUE(director->needsRedraw());
    director->drawScene();
    // Sets the value the node already has, which must not count as a change.
    node->setPosition(1, 0);
    EXPECT_FALSE(director->needsRedraw());

    director->replaceScene(Scene::create());
    EXPECT_FALSE(director->needsRedraw()) << "nothing shows before the switch";
    director->mainLoop(kFrame);
    EXPECT_TRUE(director->needsRedraw());
    director->drawScene();
    // A new surface holds none of the old picture, so it needs a redraw even though the scene is
    // unchanged.
    director->setOpenGLView(engine::GLView::create("new surface"));
    EXPECT_TRUE(director->needsRedraw());
}

TEST_F(DirectorTest, QuietFramesLastUntilADelayEndsAndNotWhileAnythingMoves) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    // The second argument is the upper limit, returned when nothing is due before it.
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 100u) << "an empty scene";

    // A call after half a second: quiet until the frame that makes it, exactly.
    int called = 0;
    scene->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                              engine::CallFunc::create([&called] { ++called; })));
    // 0.5 s is 30 frames and the call is made on the 30th, which leaves 29 quiet ones. The loop
    // below runs just those and then one more to prove the count is neither short nor long.
    const unsigned quiet = director->getQuietFrames(kFrame, 100);
    EXPECT_EQ(quiet, 29u);
    for (unsigned i = 0; i < quiet; ++i) {
        director->mainLoop(kFrame);
    }
    EXPECT_EQ(called, 0);
    director->mainLoop(kFrame);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 100u) << "the sequence is over";

    // The smaller of a delay and a timer.
    scene->schedule([](float) {}, 0.1f, "tenth");
    scene->runAction(engine::DelayTime::create(1));
    // The timer is due on frame 6 and the delay ends on frame 60, so the timer decides: 6 - 1 = 5.
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 5u);

    // A move is busy at once, and so is a held touch.
    scene->runAction(engine::MoveBy::create(1, engine::Vec2(60, 0)));
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 0u);
    // Takes away the move and the delay but not the timer, so the quiet count is back at 5 once
    // the touch below has ended.
    scene->stopAllActions();
    engine::GLView* view = engine::GLView::create("touch");
    view->setFrameSize(720, 1280);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    std::intptr_t id = 1;
    float x = 10;
    float y = 10;
    view->handleTouchesBegin(1, &id, &x, &y);
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 0u);
    view->handleTouchesEnd(1, &id, &x, &y);
    // Still 5, as no frame has run since the timer was scheduled.
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 5u);

    // Stopped, nothing runs; paused, only posted work does.
    director->stopAnimation();
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 100u);
    director->startAnimation();
    director->pause();
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 100u);
    director->getScheduler()->performFunctionInMainThread([] {});
    // Posted work wants the very next frame, even while paused.
    EXPECT_EQ(director->getQuietFrames(kFrame, 100), 0u);
}

TEST_F(DirectorTest, VisibleAreaComesFromTheView) {
    EXPECT_EQ(director->getVisibleSize(), engine::Size());
    engine::GLView* view = engine::GLView::create("test");
    view->setFrameSize(1080, 1920);
    // 1080 x 1920 and 900 x 1600 have the same 9:16 shape, so the whole design height of 1600 is
    // visible.
    view->setDesignResolutionSize(900, 1600, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    EXPECT_EQ(director->getOpenGLView(), view);
    EXPECT_EQ(director->getVisibleSize(), view->getVisibleSize());
    EXPECT_EQ(director->getVisibleOrigin(), view->getVisibleOrigin());
    EXPECT_EQ(director->getWinSize(), view->getDesignResolutionSize());
    EXPECT_NEAR(director->getVisibleSize().height, 1600, 1e-3);
}

TEST_F(DirectorTest, DestroyInstanceTearsDownTheSceneAndGivesAFreshDirector) {
    LoggingScene* scene = LoggingScene::create("only", &log);
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    // Puts the old director into a state other than the default, so that the fresh one below shows
    // nothing was carried over.
    director->pause();
    log.clear();
    Director::destroyInstance();
    EXPECT_EQ(log, (std::vector<std::string>{"exit only", "cleanup only", "destroy only"}));

    // The old pointer is dead. Asking again creates the new director, which TearDown then resets.
    director = Director::getInstance();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 0u);
}

} // namespace
