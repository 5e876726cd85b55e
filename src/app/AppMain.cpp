#include "app/AppMain.h"

#include "ads/AdManager.h"
#include "ads/FirebaseUtil.h"
#include "app/GameLog.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"
#include "engine/storage/FileUtils.h"
#include "game/GameScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The height of the band at the foot of the screen that the table leaves free: up to the
// banner's top or the safe area's lower edge, whichever is higher; a side that is not a number
// gives way to the other.
float bottomBandFor(const engine::Rect& bannerBox) {
    const float top = bannerBox.getMaxY();
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const float safe = view ? view->getSafeAreaRect().getMinY() : 0.0f;
    if (std::isnan(top)) {
        return safe;
    }
    if (std::isnan(safe)) {
        return top;
    }
    return std::max(top, safe);
}

// The bounding-box callback of the launch: the first table, laid out around the banner.
void runFirstTable(const engine::Rect& bannerBox) {
    if (engine::Scene* scene = GameScene::createScene(bottomBandFor(bannerBox))) {
        engine::Director::getInstance()->runWithScene(scene);
    } else {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "AppMain: cannot make the table");
    }
}

} // namespace

engine::Size AppMain::designResolutionFor(float width, float height) {
    if (std::max(width, height) > 1400) {
        return {900, 1600};
    }
    return {720, std::min(height, 1280.0f)};
}

float AppMain::imageScaleFor(float width, float height) {
    const float scale = std::min(width / 720, height / 1280);
    if (!std::isfinite(scale) || scale <= 0) {
        return 1;
    }
    return scale <= 0.5f ? 0.5f : 1.0f;
}

void AppMain::chooseImages() {
    engine::Director* director = engine::Director::getInstance();
    const engine::GLView* view = director->getOpenGLView();
    const engine::Size frame = view ? view->getFrameSize() : engine::Size();
    const float scale = imageScaleFor(frame.width, frame.height);
    std::vector<std::string> folders;
    if (scale < 1) {
        folders.emplace_back(HALF_SIZE_IMAGES);
    }
    engine::FileUtils::getInstance()->setSearchResolutionsOrder(folders);
    director->setContentScaleFactor(scale);
    engine::logPrint(engine::LogPriority::Debug, game::kLogTag,
                     "AppMain: %s pictures for a %gx%g screen",
                     scale < 1 ? "half-size" : "full-size", static_cast<double>(frame.width),
                     static_cast<double>(frame.height));
}

void AppMain::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppMain::applicationDidFinishLaunching() {
    engine::logPrint(engine::LogPriority::Debug, game::kLogTag, "%s::%s: ", typeName(), __func__);
    // A Firebase that cannot start leaves the game without ads; the launch goes on.
    FirebaseUtil::initAnalyticsAndAdMob(nullptr);
    engine::Director* director = engine::Director::getInstance();
    configureGLView();
    // Chosen once, before anything is loaded: a new surface size later keeps this set.
    chooseImages();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    AdManager* ads = AdManager::getInstance();
    if (!ads) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "%s::%s: no ad manager; the table runs without ads", typeName(), __func__);
        runFirstTable(engine::Rect());
        return true;
    }
    ads->showBannerAd(BANNER_UNIT_ID);
    ads->setupInterstitial(INTERSTITIAL_UNIT_ID);
    // The table is laid out around the banner, so it waits for the banner's box. The director is
    // asked for when the box comes, which may be frames later.
    ads->getBannerAdBoundingBox(runFirstTable);
    return true;
}

void AppMain::applicationDidEnterBackground() {
    engine::logPrint(engine::LogPriority::Debug, game::kLogTag, "%s::%s: ", typeName(), __func__);
    engine::Director* director = engine::Director::getInstance();
    if (engine::Scene* scene = director->getRunningScene()) {
        for (engine::Node* child : scene->getChildren()) {
            if (auto* table = dynamic_cast<GameScene*>(child)) {
                table->saveSuspendedState(false);
            }
        }
    }
    director->stopAnimation();
}

void AppMain::applicationWillEnterForeground() {
    engine::logPrint(engine::LogPriority::Debug, game::kLogTag, "%s::%s: ", typeName(), __func__);
    engine::Director::getInstance()->startAnimation();
}

void AppMain::configureGLView() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag, "%s::%s: no view to fit",
                         typeName(), __func__);
        return;
    }
    // For a view that has no design resolution yet, the window size is its surface size.
    const engine::Size window = director->getWinSize();
    const engine::Size design = designResolutionFor(window.width, window.height);
    view->setDesignResolutionSize(design.width, design.height,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
}
