#include "desktop/ShowcaseApp.h"

#include "desktop/ShowcaseScene.h"
#include "engine/app/Director.h"

namespace desktop {

bool ShowcaseApp::runFirstScene() {
    if (ShowcaseScene* scene = ShowcaseScene::create()) {
        engine::Director::getInstance()->runWithScene(scene);
    }
    return true;
}

void ShowcaseApp::surfaceSizeChanged() {
    // The layout follows the visible size, so the scene is built again for it.
    if (ShowcaseScene* scene = ShowcaseScene::create()) {
        engine::Director::getInstance()->replaceScene(scene);
    }
}

} // namespace desktop
