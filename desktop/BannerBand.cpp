#include "desktop/BannerBand.h"

#include "ads/AdManager.h"
#include "ads/FirebaseAdMobBannerAdHelper.h"
#include "app/GameLog.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"

#include <algorithm>
#include <chrono>

namespace desktop {
namespace {

// Above the table and its popups (which are the table's own children), below anything a scene
// puts over everything.
constexpr int kStripZ = 100;
constexpr const char* kFontFile = "rounded-x-mplus-2p-regular.ttf";
// A box that is late this long lets the frames go on: a hung Java side must not hang the run.
constexpr std::chrono::seconds kLateBox{5};

} // namespace

void BannerBand::atFrameBoundary(bool waitForBoxes) {
    if (waitForBoxes && !FirebaseAdMobBannerAdHelper::waitForBoxesOnTheWay(kLateBox) &&
        !reportedLateBox) {
        reportedLateBox = true;
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "BannerBand: the banner's box is late; the frames go on without it");
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || askedFor || scene->getChildByName(kStripName)) {
        return;
    }
    askedFor = scene;
    AdManager::getInstance()->getBannerAdBoundingBox([this](const engine::Rect& box) {
        engine::Scene* asked = askedFor.get();
        askedFor.reset();
        // A scene that was replaced meanwhile may have another box; its successor asks again.
        if (asked == engine::Director::getInstance()->getRunningScene() &&
            !asked->getChildByName(kStripName)) {
            if (engine::Node* strip = makeStrip(box)) {
                asked->addChild(strip, kStripZ, kStripName);
            }
        }
    });
}

engine::Node* BannerBand::makeStrip(const engine::Rect& box) {
    if (!(box.size.width > 0) || !(box.size.height > 0)) {
        return engine::Node::create();
    }
    engine::ColorLayer* strip =
        engine::ColorLayer::create({34, 38, 36, 255}, box.size.width, box.size.height);
    if (!strip) {
        return nullptr;
    }
    strip->setPosition(box.origin);
    // A faint edge along its top, and a dim name in its middle.
    if (engine::ColorLayer* edge =
            engine::ColorLayer::create({90, 96, 92, 255}, box.size.width, 1)) {
        edge->setPosition(0, box.size.height - 1);
        strip->addChild(edge);
    }
    const float fontSize = std::clamp(box.size.height * 0.36f, 8.0f, 28.0f);
    if (engine::Label* name = engine::Label::createWithTTF("banner", kFontFile, fontSize)) {
        name->setColor({120, 126, 122});
        name->setPosition(box.size.width / 2, box.size.height / 2);
        strip->addChild(name);
    }
    return strip;
}

} // namespace desktop
