/*
 * Fits the view to the game's design size at launch and after each real change of surface size,
 * and only then hands over to the subclass's runFirstScene or surfaceSizeChanged, so that scenes
 * are laid out against current dimensions.
 */
#include "desktop/DesktopApp.h"

#include "app/AppMain.h"
#include "app/GameLog.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"

namespace desktop {
namespace {

using game::kLogTag;

} // namespace

void DesktopApp::applyDesignResolution(engine::GLView* view) {
    if (!view) {
        return;
    }
    const engine::Size frame = view->getFrameSize();
    const engine::Size design = AppMain::designResolutionFor(frame.width, frame.height);
    view->setDesignResolutionSize(design.width, design.height,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
}

void DesktopApp::initGLContextAttrs() {
    // DesktopHost calls this before it opens a window, since a GL window takes these values as it
    // is created.
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8, 0});
}

bool DesktopApp::applicationDidFinishLaunching() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s::%s: ", appName(), __func__);
    engine::Director* director = engine::Director::getInstance();
    applyDesignResolution(director->getOpenGLView());
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);
    // A false here fails the launch, and DesktopHost::run then cleans up and returns 1.
    return runFirstScene();
}

void DesktopApp::applicationDidEnterBackground() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s::%s: ", appName(), __func__);
    engine::Director::getInstance()->stopAnimation();
}

void DesktopApp::applicationWillEnterForeground() {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s::%s: ", appName(), __func__);
    engine::Director::getInstance()->startAnimation();
}

void DesktopApp::applicationScreenSizeChanged(int width, int height) {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s::%s: (%d, %d)", appName(), __func__,
                     width, height);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Size size(static_cast<float>(width), static_cast<float>(height));
    // A report of the size already set ends here, sparing the subclass a needless new layout.
    if (!view || view->getFrameSize().equals(size)) {
        return;
    }
    view->setFrameSize(size.width, size.height);
    // Has to follow setFrameSize: the design size is worked out from the view's frame size, so the
    // other order would fit the old surface.
    applyDesignResolution(view);
    surfaceSizeChanged();
}

} // namespace desktop
