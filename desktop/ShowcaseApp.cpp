#include "desktop/ShowcaseApp.h"

#include "desktop/ShowcaseScene.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace desktop {
namespace {

constexpr const char* kLogTag = "klondike";

bool sameSize(const engine::Size& a, float width, float height) {
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    return std::fabs(a.width - width) <= epsilon && std::fabs(a.height - height) <= epsilon;
}

} // namespace

engine::Size ShowcaseApp::designSizeFor(float width, float height) {
    if (std::max(width, height) > 1400) {
        return {900, 1600};
    }
    return {720, std::min(height, 1280.0f)};
}

void ShowcaseApp::applyDesignResolution(engine::GLView* view) {
    if (!view) {
        return;
    }
    const engine::Size frame = view->getFrameSize();
    const engine::Size design = designSizeFor(frame.width, frame.height);
    view->setDesignResolutionSize(design.width, design.height,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
}

void ShowcaseApp::initGLContextAttrs() {
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8, 0});
}

bool ShowcaseApp::applicationDidFinishLaunching() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "ShowcaseApp::%s: ", __func__);
    engine::Director* director = engine::Director::getInstance();
    applyDesignResolution(director->getOpenGLView());
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);
    if (ShowcaseScene* scene = ShowcaseScene::create()) {
        director->runWithScene(scene);
    }
    return true;
}

void ShowcaseApp::applicationDidEnterBackground() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "ShowcaseApp::%s: ", __func__);
    engine::Director::getInstance()->stopAnimation();
}

void ShowcaseApp::applicationWillEnterForeground() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "ShowcaseApp::%s: ", __func__);
    engine::Director::getInstance()->startAnimation();
}

void ShowcaseApp::applicationScreenSizeChanged(int width, int height) {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "ShowcaseApp::%s: (%d, %d)", __func__,
                     width, height);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    if (!view || sameSize(view->getFrameSize(), w, h)) {
        return;
    }
    view->setFrameSize(w, h);
    applyDesignResolution(view);
    // The layout follows the visible size, so the scene is built again for it, as the table is.
    if (ShowcaseScene* scene = ShowcaseScene::create()) {
        director->replaceScene(scene);
    }
}

} // namespace desktop
