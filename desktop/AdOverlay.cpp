// The full-window layer that shows where an interstitial would be.
#include "desktop/AdOverlay.h"

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "firebase/desktop.h"

namespace desktop {
namespace {

constexpr const char* kFont = "rounded-x-mplus-2p-regular.ttf";

// Builds the layer with its two lines of text and its touch listener, but leaves adding it to the
// scene to the caller. Returns null only when the layer itself cannot be made; a label that fails
// is left out, and the layer still takes touches and closes the ad.
engine::Node* makeOverlay(engine::Director* director) {
    const engine::Size size = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    engine::ColorLayer* layer =
        engine::ColorLayer::create(engine::Color4B(24, 28, 36, 235), size.width, size.height);
    if (!layer) {
        return nullptr;
    }
    layer->setPosition(origin);

    const float centreX = size.width / 2;
    struct Line {
        const char* text;
        float fontSize;
        float y; // from the layer's foot, as a share of its height
        engine::Color4B color;
    };
    // Heights are shares of the layer: at a height of 1280 the two lines sit at about 691 and 589,
    // on either side of the middle.
    for (const Line& line : {Line{"An ad would show here", 52, 0.54f, {235, 235, 235, 255}},
                             Line{"Click to close", 32, 0.46f, {160, 170, 185, 255}}}) {
        if (engine::Label* label = engine::Label::createWithTTF(line.text, kFont, line.fontSize)) {
            label->setTextColor(line.color);
            label->setPosition(centreX, size.height * line.y);
            layer->addChild(label);
        }
    }

    // Every touch is the overlay's; lifting the finger closes the ad, as its close button would.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) { firebase::desktop::dismissAd(); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return layer;
}

} // namespace

// Keeps no state of its own: the named child of the running scene is the record. A new scene has
// no such child, so it gets a layer of its own while the ad is still up.
bool AdOverlay::update() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) {
        return false;
    }
    engine::Node* shown = scene->getChildByName(kNodeName);
    const bool covering = firebase::desktop::isAdCoveringScreen();
    // Past this test exactly one of the two holds, so a layer found below is one whose ad has
    // gone.
    if (covering == (shown != nullptr)) {
        return false;
    }
    if (shown) {
        shown->removeFromParent();
        return true;
    }
    engine::Node* overlay = makeOverlay(director);
    // The mismatch remains after a failure, so the next call tries again.
    if (!overlay) {
        return false;
    }
    scene->addChild(overlay, kZOrder, kNodeName);
    return true;
}

} // namespace desktop
