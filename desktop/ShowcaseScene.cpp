/*
 * Builds a demonstration scene and keeps its cards' shadow in step with them. Initialisation loads
 * the card frames and derives one card scale from the visible size, then adds the nodes that
 * depend on both. The fan and the travelling card register their sprites as shadow casters, and
 * each visit draws those casters into a texture before the scene itself is drawn. Taps enter
 * through one listener and either turn a fanned card or move the travelling one.
 */
#include "desktop/ShowcaseScene.h"

#include "engine/actions/Actions.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItemLabel.h"
#include "engine/nodes/NinePatchSprite.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace desktop {
namespace {

constexpr const char* kCardAtlas = "cards-compressor.plist";
constexpr const char* kBackground = "nbg1-compressor.jpg";
constexpr const char* kPanel = "window256white.png";
constexpr const char* kFont = "rounded-x-mplus-2p-regular.ttf";
constexpr const char* kParticles = "particle_clear.plist";
constexpr float kPi = 3.14159265f;

// Drawing order, back to front.
constexpr int kZBackground = -10;
constexpr int kZShadow = 0;
constexpr int kZCards = 1;
constexpr int kZPanel = 10;
constexpr int kZTraveller = 20;
constexpr int kZParticles = 30;

// The atlas frames of a card's two sides, and the side it shows first.
struct CardPicture {
    const char* face;
    const char* back;
    bool faceUp;
};

// Four faces up, three of the four backs down.
constexpr CardPicture kFan[] = {
    {"d1.png", "ura1.png", true},   {"c13.png", "ura1.png", true}, {"h12.png", "ura2.png", true},
    {"s11.png", "ura1.png", false}, {"h7.png", "ura2.png", false}, {"c9.png", "ura3.png", false},
    {"d10.png", "ura4.png", true},
};

// The device language, named in its own script.
std::string languageName() {
    // Without an application object the name falls back to English.
    const engine::Application* app = engine::Application::getInstance();
    switch (app ? app->getCurrentLanguage() : engine::LanguageType::ENGLISH) {
    case engine::LanguageType::JAPANESE:
        return "日本語";
    case engine::LanguageType::CHINESE:
        return "中文";
    default:
        return "English";
    }
}

constexpr float kFlipSeconds = 0.12f;
constexpr float kTravelSeconds = 1.2f;
constexpr int kOpeningRoundTrips = 2;

} // namespace

// The caller gets an autoreleased scene or null. A scene whose init fails is deleted here, since
// it never reached the autorelease pool; deleting null after a failed allocation does nothing.
ShowcaseScene* ShowcaseScene::create() {
    auto* scene = new (std::nothrow) ShowcaseScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool ShowcaseScene::init() {
    if (!Scene::init()) {
        return false;
    }
    // Has to come before addFan and addTraveller, which look their pictures up by frame name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCardAtlas);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Cards are 200 x 300 pixels; the fan is about four cards wide and leaves room above it.
    cardScale = std::min(visible.width / 200 / 4.2f, visible.height / 300 / 6.0f);
    addBackground();
    addShadow();
    addFan();
    addPanel();
    addTraveller();
    addCelebration();
    listenForTaps();
    return true;
}

void ShowcaseScene::addBackground() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    engine::Sprite* background = engine::Sprite::create(kBackground);
    const engine::Size picture = background->getContentSize();
    // An empty picture would make the scale a division by zero.
    if (picture.width > 0 && picture.height > 0) {
        // Covers the whole screen, cropping what overhangs, never leaving a bar.
        background->setScale(
            std::max(visible.width / picture.width, visible.height / picture.height));
    }
    background->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
    addChild(background, kZBackground);
}

void ShowcaseScene::addShadow() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    // One texel per scene unit from scene (0, 0), so the picture lies over what it was drawn from.
    const float width = std::ceil(origin.x + visible.width);
    // Reaches from scene 0 to the far edge of the visible area, so the origin counts too: an
    // origin of 40 and a visible height of 1280 need 1320 texels. Rounding up keeps a fractional
    // last row covered.
    const float height = std::ceil(origin.y + visible.height);
    shadow = engine::RenderTexture::create(static_cast<int>(width), static_cast<int>(height));
    // The scene works without a shadow; visit checks the pointer before it draws into the texture.
    if (!shadow) {
        return;
    }
    // Black tint removes the cards' colours and leaves their outline, which the opacity then thins
    // to a shadow.
    shadow->getSprite()->setColor({0, 0, 0});
    shadow->getSprite()->setOpacity(70);
    const float offset = 10 * cardScale;
    // Half the size centres the texture over the area it was drawn from. The offset then moves it
    // right and down, by an amount that grows with the cards.
    shadow->setPosition(width / 2 + offset, height / 2 - offset);
    addChild(shadow, kZShadow);
}

void ShowcaseScene::addFan() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const float cardHeight = 300 * cardScale;
    // The cards hang from a point below the fan, turned 12 degrees apart.
    const float radius = cardHeight * 1.8f;
    // This is where the middle card sits, at the top of the circle; the circle's centre lies one
    // radius below it.
    const engine::Vec2 pivot = origin + engine::Vec2(visible.width / 2, visible.height * 0.42f);
    const int count = static_cast<int>(std::size(kFan));
    for (int i = 0; i < count; ++i) {
        const CardPicture& picture = kFan[i];
        engine::Sprite* card =
            engine::Sprite::createWithSpriteFrameName(picture.faceUp ? picture.face : picture.back);
        // Seven cards give i - 3, so the angles run from -36 to 36 degrees and the middle card
        // stands upright.
        const float degrees = 12.0f * static_cast<float>(i - count / 2);
        const float radians = degrees * kPi / 180;
        card->setScale(cardScale);
        card->setRotation(degrees);
        // Measured from the top of the circle: the middle card gets (0, 0), while the last one, at
        // 36 degrees, goes 0.588 of the radius to the right and 0.191 of it down.
        card->setPosition(
            pivot + engine::Vec2(std::sin(radians) * radius, (std::cos(radians) - 1) * radius));
        // Later cards lie over earlier ones, and fannedCardAt relies on that order. The highest
        // value used here is 7, which stays below the panel's 10.
        addChild(card, kZCards + i);
        fanned.push_back({card, picture.face, picture.back, picture.faceUp});
        shadowCasters.push_back(card);
    }
}

void ShowcaseScene::addPanel() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    engine::NinePatchSprite* panel =
        engine::NinePatchSprite::create(kPanel, engine::Rect(64, 64, 128, 128));
    // Without its panel picture the scene also goes without the labels and the menu, as they are
    // all children of the panel.
    if (!panel) {
        return;
    }
    panel->setContentSize({visible.width * 0.84f, visible.height * 0.14f});
    panel->setPosition(origin + engine::Vec2(visible.width / 2, visible.height * 0.84f));
    panel->setColor({250, 246, 236});
    panel->setOpacity(225);
    addChild(panel, kZPanel);

    // Text in the game's font, left in the panel; the device language in its own script. Sizes
    // are for a 720 x 1280 screen and shrink with narrower or lower ones.
    const engine::Size inside = panel->getContentSize();
    // At 360 x 1280 the width decides and the unit is 0.5, so the title's 60 becomes 30. Text and
    // horizontal margins share this unit and keep their proportions.
    const float unit = std::min(visible.width / 720, visible.height / 1280);
    engine::Label* title = engine::Label::createWithTTF("Klondike", kFont, 60 * unit);
    title->setAnchorPoint({0, 0.5f});
    title->setPosition(28 * unit, inside.height * 0.66f);
    title->setTextColor({40, 90, 50, 255});
    title->enableShadow({0, 0, 0, 60}, {2, -2}, 2);
    panel->addChild(title);
    // Wrapped inside the panel, whatever the window's width.
    engine::Label* hint = engine::Label::createWithTTF(
        languageName() + " - tap a card to turn it, or the table to send the ace there.", kFont,
        21 * unit, {inside.width - 60 * unit, 0});
    hint->setAnchorPoint({0, 0.5f});
    hint->setPosition(30 * unit, inside.height * 0.27f);
    hint->setTextColor({70, 70, 70, 255});
    panel->addChild(hint);

    // A menu item that plays the opening again.
    engine::Label* againText = engine::Label::createWithTTF("Again", kFont, 34 * unit);
    againText->setTextColor({40, 90, 50, 255});
    auto* again = engine::MenuItemLabel::create(againText, [this](engine::MenuItem*) { replay(); });
    engine::Menu* menu = engine::Menu::create(again, nullptr);
    menu->setContentSize({0, 0});
    menu->setPosition(inside.width - 80 * unit, inside.height * 0.66f);
    panel->addChild(menu);
}

void ShowcaseScene::addTraveller() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    traveller = engine::Sprite::createWithSpriteFrameName("s1.png");
    traveller->setScale(cardScale * 0.8f);
    const engine::Vec2 left = origin + engine::Vec2(visible.width * 0.2f, visible.height * 0.13f);
    traveller->setPosition(left);
    addChild(traveller, kZTraveller);
    // The travelling card casts a shadow as well. Since visit redraws the casters, the shadow
    // follows the card without any action of its own.
    shadowCasters.push_back(traveller);
    runOpeningTrips();
}

void ShowcaseScene::runOpeningTrips() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    // The same point at which addTraveller places the card, so the opening ends where it began. A
    // change to one has to be made to the other.
    const engine::Vec2 left = origin + engine::Vec2(visible.width * 0.2f, visible.height * 0.13f);
    const engine::Vec2 right = origin + engine::Vec2(visible.width * 0.8f, visible.height * 0.13f);
    // A few eased trips from wherever the card is, then the scene comes to rest.
    traveller->stopAllActions();
    auto* there = engine::EaseSineInOut::create(engine::MoveTo::create(kTravelSeconds, right));
    auto* back = engine::EaseSineInOut::create(engine::MoveTo::create(kTravelSeconds, left));
    // Both moves have absolute targets, so the repeats need no reset: the second trip starts from
    // the left point that the first one ended on. Two round trips of 2.4 seconds make 4.8 seconds
    // in all.
    traveller->runAction(
        engine::Repeat::create(engine::Sequence::create(there, back), kOpeningRoundTrips));
}

void ShowcaseScene::addCelebration() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    celebration = engine::ParticleSystem::create(kParticles);
    celebration->setPosition(origin + engine::Vec2(visible.width / 2, visible.height * 0.84f));
    addChild(celebration, kZParticles);
}

// Can be called in the middle of the opening or after a tap has sent the card away, because
// runOpeningTrips stops the current move first.
void ShowcaseScene::replay() {
    if (celebration) {
        celebration->resetSystem();
    }
    runOpeningTrips();
}

void ShowcaseScene::listenForTaps() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming each touch at its start is what brings its end here, and the tap is acted on only
    // then.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        onTap(touch->getLocation());
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
}

// A fanned card takes precedence over the table beneath it, so the travelling card cannot be sent
// to a point that a fanned card covers.
void ShowcaseScene::onTap(const engine::Vec2& scenePoint) {
    const int index = fannedCardAt(scenePoint);
    if (index >= 0) {
        flipCard(index);
    } else {
        sendCardTo(scenePoint);
    }
}

// Walks from the last card to the first, the reverse of the drawing order, so where two cards
// overlap the visible one is found.
int ShowcaseScene::fannedCardAt(const engine::Vec2& scenePoint) const {
    for (int i = static_cast<int>(fanned.size()) - 1; i >= 0; --i) {
        const engine::Sprite* card = fanned[i].sprite;
        // In the card's own space its rotation and scale are undone, so a plain upright rectangle
        // from (0, 0) tests a tilted card exactly.
        const engine::Vec2 local = card->convertToNodeSpace(scenePoint);
        const engine::Size size = card->getContentSize();
        if (engine::Rect(0, 0, size.width, size.height).containsPoint(local)) {
            return i;
        }
    }
    return -1;
}

bool ShowcaseScene::flipCard(int index) {
    if (index < 0 || index >= static_cast<int>(fanned.size())) {
        return false;
    }
    FannedCard& card = fanned[index];
    // A second flip during the first would run two scalings on the same sprite at once, and the
    // card's width would be pulled both ways.
    if (card.sprite->getNumberOfRunningActions() > 0) {
        return false;
    }
    // Changes at the start of the turn, so isCardFaceUp reports the new side while the old picture
    // still shows for the first 0.12 seconds.
    card.faceUp = !card.faceUp;
    // The callback runs later, so it captures its own copy of the name and the sprite pointer
    // rather than a reference into the vector.
    const std::string frame = card.faceUp ? card.face : card.back;
    engine::Sprite* sprite = card.sprite;
    // Narrow to an edge, change sides, widen again.
    sprite->runAction(engine::Sequence::create(
        engine::ScaleTo::create(kFlipSeconds, 0, cardScale),
        engine::CallFunc::create([sprite, frame] { sprite->setSpriteFrame(frame); }),
        engine::ScaleTo::create(kFlipSeconds, cardScale, cardScale)));
    return true;
}

// Replaces whatever trip is under way, the opening included. The move takes 0.4 seconds however
// far the point is.
void ShowcaseScene::sendCardTo(const engine::Vec2& scenePoint) {
    traveller->stopAllActions();
    traveller->runAction(engine::EaseSineInOut::create(engine::MoveTo::create(0.4f, scenePoint)));
}

// An index outside the fan counts as not face up, so callers need no range check.
bool ShowcaseScene::isCardFaceUp(int index) const {
    return index >= 0 && index < static_cast<int>(fanned.size()) && fanned[index].faceUp;
}

void ShowcaseScene::visit(engine::Renderer* renderer,
                          const engine::AffineTransform& parentTransform) {
    // Only frames that are drawn get here, and a drawn frame means something changed, so the
    // shadow picture is simply made again: the cards drawn with this scene's transform, exactly
    // where they show, into the texture that the shadow sprite then shows offset and dark.
    if (renderer && shadow && isVisible()) {
        // The transform this scene's children are drawn with. Using it for the casters as well
        // makes each land in the texture at the place it has on screen.
        const engine::AffineTransform model = parentTransform * getNodeToParentTransform();
        // Clearing to transparent removes the previous frame's outlines, which would otherwise
        // leave a trail behind a moving card.
        shadow->beginWithClear(renderer, 0, 0, 0, 0);
        for (engine::Node* caster : shadowCasters) {
            if (caster->isRunning()) {
                caster->visit(renderer, model);
            }
        }
        shadow->end();
    }
    // Comes after the texture is complete, because the shadow sprite drawn in here shows that
    // texture.
    Scene::visit(renderer, parentTransform);
}

} // namespace desktop
