#include "desktop/TableApp.h"

#include "app/GameLog.h"
#include "desktop/DesktopAds.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "game/GameScene.h"

namespace desktop {
namespace {

// The event the table rebuilds itself on.
constexpr const char* kScreenSizeChangedEvent = "AppMainBase::EVENT_SCREEN_SIZE_CHANGED";

} // namespace

bool TableApp::runFirstScene() {
    startAds();
    GameScene::setDealSeed(dealSeed);
    // No banner band yet: the launch through the ad manager's banner box comes with AppMain.
    engine::Scene* scene = GameScene::createScene(0);
    if (!scene) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "TableApp: cannot make the table");
        return false;
    }
    engine::Director::getInstance()->runWithScene(scene);
    return true;
}

void TableApp::surfaceSizeChanged() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        kScreenSizeChangedEvent);
}

} // namespace desktop
