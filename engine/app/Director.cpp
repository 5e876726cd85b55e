#include "engine/app/Director.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/app/GLView.h"
#include "engine/app/Scheduler.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#include <cassert>
#include <mutex>
#include <utility>

namespace engine {

Director* Director::instance = nullptr;

namespace {

// Guards the instance pointer against the threads that post to it; the main thread alone makes
// and destroys the director, so its own reads need no lock.
std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}
// True while the instance tears down: posts made then would never run.
bool tearingDown = false; // guarded by instanceMutex()

} // namespace

Director* Director::getInstance() {
    if (!instance) {
        Director* made = new Director();
        std::lock_guard lock(instanceMutex());
        instance = made;
    }
    return instance;
}

void Director::destroyInstance() {
    {
        std::lock_guard lock(instanceMutex());
        tearingDown = true;
    }
    // The instance stays reachable while it tears down: nodes leaving the stage may ask for it.
    delete instance;
    std::lock_guard lock(instanceMutex());
    instance = nullptr;
    tearingDown = false;
}

bool Director::performInMainThread(std::function<void()> function) {
    {
        std::lock_guard lock(instanceMutex());
        if (instance && !tearingDown) {
            instance->scheduler->performFunctionInMainThread(std::move(function));
            return true;
        }
    }
    // Dropped outside the lock: what the function holds may itself post on its way out.
    function = nullptr;
    return false;
}

Director::Director() {
    setMainThread();
    scheduler = new Scheduler();
    actionManager = new ActionManager();
    eventDispatcher = new EventDispatcher();
    ActionManager* actions = actionManager;
    // Bookkeeping for the quiet-frame count, which asks the action manager itself.
    scheduler->scheduleUpdate(
        actionManager, Scheduler::PRIORITY_SYSTEM, false,
        [actions](float dt) { actions->update(dt); }, Scheduler::UpdateKind::Bookkeeping);
}

Director::~Director() {
    if (nextScene) {
        std::exchange(nextScene, nullptr)->release();
    }
    if (runningScene) {
        runningScene->onExitTransitionDidStart();
        runningScene->onExit();
        runningScene->cleanup();
        std::exchange(runningScene, nullptr)->release();
    }
    // Whatever the ended run handed to the pool goes with it, so a new director starts clean.
    AutoreleasePool::getInstance().clear();
    if (view) {
        std::exchange(view, nullptr)->release();
    }
    // Work still waiting for a frame is released unrun while every service is still here.
    scheduler->discardFunctionsFromOtherThreads();
    scheduler->unscheduleAll();
    std::exchange(eventDispatcher, nullptr)->release();
    std::exchange(actionManager, nullptr)->release();
    std::exchange(scheduler, nullptr)->release();
}

void Director::mainLoop(float dt) {
    if (!animating) {
        return;
    }
    if (paused) {
        scheduler->runFunctionsFromOtherThreads();
    } else {
        scheduler->update(dt);
    }
    if (nextScene) {
        setNextScene();
    }
    if (renderer && needsRedraw()) {
        drawDamage();
    } else if (!renderer) {
        pendingDamage.clear(); // nothing is drawn; the next renderer starts with a whole frame
    }
    ++totalFrames;
    AutoreleasePool::getInstance().clear();
}

void Director::runWithScene(Scene* scene) {
    setScene(scene);
}

void Director::replaceScene(Scene* scene) {
    setScene(scene);
}

void Director::setScene(Scene* scene) {
    assert(scene && "Director: run or replace with a null scene");
    if (!scene || scene == nextScene) {
        return;
    }
    // The last request before the frame wins; a scene that was only pending never enters.
    if (nextScene) {
        std::exchange(nextScene, nullptr)->release();
    }
    if (scene == runningScene) {
        return;
    }
    scene->retain();
    nextScene = scene;
}

void Director::setNextScene() {
    if (runningScene) {
        runningScene->onExitTransitionDidStart();
        runningScene->onExit();
        runningScene->cleanup();
        runningScene->release();
    }
    runningScene = std::exchange(nextScene, nullptr);
    runningScene->onEnter();
    runningScene->onEnterTransitionDidFinish();
    sceneSwitched = true;
}

void Director::pause() {
    paused = true;
}

void Director::resume() {
    paused = false;
}

void Director::stopAnimation() {
    animating = false;
}

void Director::startAnimation() {
    animating = true;
}

void Director::setOpenGLView(GLView* newView) {
    if (newView == view) {
        return;
    }
    if (newView) {
        newView->retain();
    }
    if (view) {
        view->release();
    }
    view = newView;
    // A new surface starts blank: the next frame must draw whatever the serial says.
    drawnChangeSerial = 0;
    wholeRedrawPending = true;
}

Size Director::getVisibleSize() const {
    return view ? view->getVisibleSize() : Size();
}

Vec2 Director::getVisibleOrigin() const {
    return view ? view->getVisibleOrigin() : Vec2();
}

Size Director::getWinSize() const {
    return view ? view->getDesignResolutionSize() : Size();
}

void Director::setContentScaleFactor(float scale) {
    TextureCache::getInstance()->setContentScaleFactor(scale);
}

float Director::getContentScaleFactor() const {
    return TextureCache::getInstance()->getContentScaleFactor();
}

unsigned Director::getQuietFrames(float dt, unsigned limit) const {
    if (!animating) {
        return limit;
    }
    if (nextScene || (renderer && needsRedraw()) || (view && view->getHeldTouchCount() > 0)) {
        return 0;
    }
    if (paused) {
        return scheduler->hasFunctionsFromOtherThreads() ? 0 : limit;
    }
    // Frame k from now steps the actions' timelines by k * dt; it is quiet while that stays short
    // of the quiet time by more than the actions' own tolerance and the rounding of frame times.
    const double actionsQuiet = actionManager->getQuietTime() - 2 * Action::kTimeEpsilon;
    unsigned quiet = 0;
    const unsigned schedulerQuiet = scheduler->getQuietFrames(dt, limit);
    while (quiet < schedulerQuiet && (quiet + 1) * static_cast<double>(dt) < actionsQuiet) {
        ++quiet;
    }
    return quiet;
}

bool Director::needsRedraw() const {
    return sceneSwitched || Node::getChangeSerial() != drawnChangeSerial || !pendingDamage.empty();
}

void Director::addDamage(const PixelRect& pixels) {
    pendingDamage.add(pixels);
}

void Director::drawScene() {
    drawFrame(true);
}

void Director::drawDamage() {
    drawFrame(false);
}

void Director::drawFrame(bool whole) {
    if (!renderer) {
        // Logic runs: the walk still happens (nodes keep their order), nothing is drawn.
        if (runningScene) {
            runningScene->visit(nullptr, AffineTransform::identity());
        }
        pendingDamage.clear();
        drawnChangeSerial = Node::getChangeSerial();
        sceneSwitched = false;
        ++drawnFrames;
        return;
    }
    const bool remapped = applyViewMapping();
    DamageRegion damage = std::exchange(pendingDamage, DamageRegion());
    whole = whole || !partialRedraw || remapped || sceneSwitched || wholeRedrawPending ||
            renderer != drawnRenderer || !renderer->keepsPicture();
    // Measured even for a whole frame: the nodes' bounds and the shadow layers' plans are kept.
    if (runningScene) {
        renderer->beginMeasure(damage, whole);
        runningScene->visit(renderer, AffineTransform::identity());
        renderer->endMeasure();
    }
    if (!whole) {
        damage.simplify(renderer->getOutputRect());
    }
    if (!whole && damage.empty()) {
        drawnChangeSerial = Node::getChangeSerial();
        return;
    }
    renderer->beginFrame(Color4B::BLACK, whole ? DamageRegion() : damage);
    if (runningScene) {
        runningScene->visit(renderer, AffineTransform::identity());
    }
    renderer->endFrame();
    // Read after the visit: bookkeeping done while drawing is part of this picture.
    drawnChangeSerial = Node::getChangeSerial();
    sceneSwitched = false;
    wholeRedrawPending = false;
    drawnRenderer = renderer;
    ++drawnFrames;
}

bool Director::applyViewMapping() {
    // The view's fitting, read every frame: the host may have resized the frame since.
    if (view && view->getScaleX() > 0 && view->getScaleY() > 0) {
        renderer->setViewScale(view->getScaleX(), view->getScaleY());
        renderer->setViewOrigin(view->getViewPortRect().origin);
    }
    const bool changed = renderer->getViewScaleX() != drawnScaleX ||
                         renderer->getViewScaleY() != drawnScaleY ||
                         renderer->getViewOrigin() != drawnOrigin;
    drawnScaleX = renderer->getViewScaleX();
    drawnScaleY = renderer->getViewScaleY();
    drawnOrigin = renderer->getViewOrigin();
    return changed;
}

} // namespace engine
