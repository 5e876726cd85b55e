#include "desktop/TableApp.h"

#include "desktop/ShowcaseApp.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "game/GameScene.h"

#include <cmath>
#include <limits>

namespace desktop {
namespace {

constexpr const char* kLogTag = "klondike";
// The event the table rebuilds itself on.
constexpr const char* kScreenSizeChangedEvent = "AppMainBase::EVENT_SCREEN_SIZE_CHANGED";

bool sameSize(const engine::Size& a, float width, float height) {
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    return std::fabs(a.width - width) <= epsilon && std::fabs(a.height - height) <= epsilon;
}

} // namespace

void TableApp::initGLContextAttrs() {
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8, 0});
}

bool TableApp::applicationDidFinishLaunching() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "TableApp::%s: ", __func__);
    engine::Director* director = engine::Director::getInstance();
    ShowcaseApp::applyDesignResolution(director->getOpenGLView());
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);
    GameScene::setDealSeed(dealSeed);
    // No banner band yet: the launch through the ad manager's banner box comes with AppMain.
    engine::Scene* scene = GameScene::createScene(0);
    if (!scene) {
        engine::logPrint(engine::LogPriority::Warn, kLogTag, "TableApp: cannot make the table");
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void TableApp::applicationDidEnterBackground() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "TableApp::%s: ", __func__);
    engine::Director::getInstance()->stopAnimation();
}

void TableApp::applicationWillEnterForeground() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "TableApp::%s: ", __func__);
    engine::Director::getInstance()->startAnimation();
}

void TableApp::applicationScreenSizeChanged(int width, int height) {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "TableApp::%s: (%d, %d)", __func__, width,
                     height);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    if (!view || sameSize(view->getFrameSize(), w, h)) {
        return;
    }
    view->setFrameSize(w, h);
    ShowcaseApp::applyDesignResolution(view);
    director->getEventDispatcher()->dispatchCustomEvent(kScreenSizeChangedEvent);
}

} // namespace desktop
