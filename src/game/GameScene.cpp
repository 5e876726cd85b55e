// The table scene's creation, its layout (where every pile and card goes), the background, the
// pile frames, the head-up display with its timer, and the rebuild after a screen-size change.
#include "game/GameScene.h"

#include "ads/AdManager.h"
#include "app/AppMainBase.h"
#include "app/GameLog.h"
#include "app/ShadowRenderTexture.h"
#include "app/SoundEngine.h"
#include "engine/actions/Actions.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItemFont.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "platform/DeviceUtil.h"
#include "store/SettingsKeys.h"
#include "ui/TableWindow.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

// Builds the table in init: settings and measures first, then textures, sounds, touches and shadow
// layers, then background, head-up display and pile frames, and last the cards, resumed or dealt.
// Places of cards and piles come from the measures of initializePositionVariables, through
// getCardPos and getLinePos, which call each other. A timer refreshes the display, and
// quietTimerCalls foretells which of its calls would change nothing on screen. A new screen size
// does not shift the old table: the game is saved and a fresh scene takes over. safeAreaTop stays
// out of the stored positions and is subtracted when a place is worked out.
float GameScene::safeAreaTop = 0;

namespace {

constexpr const char* kFlipSound = "spo_ge_toranpu_hiku03.mp3";
constexpr const char* kUndoSound = "spo_ge_toranpu_dasu03.mp3";
constexpr const char* kMenuOpenSound = "sei_ge_sui01.mp3";
constexpr const char* kWinSound = "decide18.mp3";

constexpr float kTimerInterval = 0.1f;
constexpr const char* kTimerKey = "timer";

// The head-up display's texts, "%d:%02d" of whole seconds and "%d" of the move count, written
// without printf's machinery: the timer writes both ten times a second.
struct HudText {
    char text[32];
    std::size_t length = 0;

    // Appends at `length`, so a text is built up from several calls. The last byte of the buffer
    // is kept out of to_chars' reach for the terminator, which to_chars does not write itself.
    void put(int value) {
        length = static_cast<std::size_t>(
            std::to_chars(text + length, text + sizeof text - 1, value).ptr - text);
        text[length] = '\0';
    }
    static HudText count(int moves) {
        HudText out;
        out.put(moves);
        return out;
    }
    // 65 seconds give "1:05" and 605 give "10:05". The padding zero goes only before 0 to 9: a
    // negative rest such as -5 already fills the two places, just as "%02d" would print it.
    static HudText clock(int seconds) {
        HudText out;
        out.put(seconds / 60);
        out.text[out.length++] = ':';
        const int rest = seconds % 60;
        if (rest >= 0 && rest < 10) {
            out.text[out.length++] = '0';
        }
        out.put(rest);
        return out;
    }
    bool operator==(const std::string& shown) const {
        return shown.size() == length && shown.compare(0, length, text, length) == 0;
    }
};
constexpr float kHudFontSize = 31;
constexpr float kHudIconHeight = 31;
// The table stops this far above the band left free at the foot; the head-up display sits there.
constexpr float kHudBand = 112;
constexpr float kBackgroundFade = 0.4f;
// Step between the face-up cards of a pile when no positive step fits on a very low screen:
// enough for each card's top edge to show.
constexpr float kMinimumFaceUpStep = 4;
constexpr double kInterstitialChance = 0.26;

// Gives -1 for a card that is not in the pile. getCardPos relies on this: in the tableau it is an
// error, while for the stock it yields the place just off the base.
int indexIn(const CardList& pile, const CardSprite* card) {
    const auto it = std::find_if(pile.begin(), pile.end(),
                                 [card](const auto& entry) { return entry.get() == card; });
    return it == pile.end() ? -1 : static_cast<int>(it - pile.begin());
}

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

// Table rebuilds asked for by size changes, counted on the main thread.
unsigned rebuildRequests = 0;

// The larger of two numbers where one may not be a number.
float largerOf(float a, float b) {
    // Comparisons with NaN are false, so std::max(NaN, 34) would hand back the NaN. Here it gives
    // 34, and the result is NaN only when both numbers are.
    if (std::isnan(a)) {
        return b;
    }
    if (std::isnan(b)) {
        return a;
    }
    return std::max(a, b);
}

} // namespace

// The new object starts with one reference of its own: on success autorelease gives it up later,
// so the caller must add the layer to a parent to keep it; on a failed init it is released at
// once.
GameScene* GameScene::create(float bottom) {
    auto* scene = new (std::nothrow) GameScene();
    if (scene && scene->init(bottom)) {
        scene->autorelease();
        return scene;
    }
    if (scene) {
        scene->release();
    }
    return nullptr;
}

engine::Scene* GameScene::createScene(float bottom) {
    engine::Scene* scene = engine::Scene::create();
    GameScene* layer = create(bottom);
    if (!scene || !layer) {
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

// Looks at direct children only, which is where createScene puts the table. Gives null for a null
// scene and for a scene without a table.
GameScene* GameScene::findIn(engine::Scene* scene) {
    if (!scene) {
        return nullptr;
    }
    for (engine::Node* child : scene->getChildren()) {
        if (auto* table = dynamic_cast<GameScene*>(child)) {
            return table;
        }
    }
    return nullptr;
}

GameScene* GameScene::running() {
    return findIn(engine::Director::getInstance()->getRunningScene());
}

bool GameScene::isAtRest() const {
    // Automatic moves are laid out at once as delayed actions of the cards, so a card's pending
    // action covers them too.
    auto still = [](const CardList& pile) {
        // The two flags do not cover everything: a flip still waiting out its delay has not set
        // `fliping` yet, as flipStep does that, so only the count of running actions reveals it.
        return std::all_of(pile.begin(), pile.end(), [](const auto& card) {
            return !card->getMoving() && !card->getFliping() &&
                   card->getNumberOfRunningActions() == 0;
        });
    };
    return std::all_of(lines.begin(), lines.end(), still) &&
           std::all_of(homecells.begin(), homecells.end(), still) && still(deck) && still(opened);
}

GameScene::~GameScene() {
    // The piles drop their references first; the node then releases its children.
    for (CardList& pile : lines) {
        pile.clear();
    }
    for (CardList& pile : homecells) {
        pile.clear();
    }
    deck.clear();
    opened.clear();
    movingCards.clear();
}

// The order matters: the measures need bottomMargin, the cards need the sprite frames and the
// measures, and the labels need fontFile. The cards come after all of these.
bool GameScene::init(float bottom) {
    if (!Layer::init()) {
        return false;
    }

    showtime = SettingsKeys::read(SettingsKeys::showtime);
    showscore = SettingsKeys::read(SettingsKeys::showscore);
    enableautomove = SettingsKeys::read(SettingsKeys::enableautomove);
    enablesound = SettingsKeys::read(SettingsKeys::enablesound);
    // The mute flag is one static shared by all cards, so setting it here covers the cards of this
    // table whenever they are created.
    CardSprite::setMute(!enablesound);
    draw3 = SettingsKeys::read(SettingsKeys::draw3);
    bottomMargin = bottom;

    initializePositionVariables();
    TableWindow::setDefaultColor(engine::Color4B(50, 50, 50, 200));

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cards-compressor.plist");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("menu.plist");

    SoundEngine* sound = SoundEngine::getInstance();
    sound->preloadEffect(kFlipSound);
    for (const char* file : autoMoveSounds) {
        sound->preloadEffect(file);
    }
    sound->preloadEffect(kUndoSound);
    sound->preloadEffect(kMenuOpenSound);
    runAction(engine::Sequence::create(engine::DelayTime::create(6), engine::CallFunc::create([] {
                                           SoundEngine::getInstance()->preloadEffect(kWinSound);
                                       })));
    sound->setSEEnabled(enablesound);

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    // One finger at a time, as the handlers expect: a finger that lands while another holds the
    // table is refused, so it cannot take over or strand the cards the first one carries. The
    // claim is the listener's, which drops it when the finger lifts even unheard (a paused scene).
    touchListener->onTouchBegan = [this, touchListener](engine::Touch* t, engine::Event* e) {
        // A true result claims the touch for this listener. A touch on record that is no longer
        // claimed counts as over, so the next finger is let through even if no end or cancel was
        // heard.
        if (heldTouch && touchListener->isClaimed(heldTouch)) {
            return false;
        }
        // Cleared before the handler runs, so that a touch the handler turns down leaves no finger
        // on record.
        heldTouch = nullptr;
        if (!onTouchBegan(t, e)) {
            return false;
        }
        heldTouch = t;
        return true;
    };
    touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) {
        onTouchMoved(t, e);
    };
    touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
        onTouchEnded(t, e);
    };
    touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
        onTouchCancelled(t, e);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener, this);

    const engine::Size visible = visibleSize();
    movingShadowLayer = ShadowRenderTexture::create(visible);
    if (movingShadowLayer) {
        // The layer is the size of the screen but sits 1.1% right and 0.6% below the middle, which
        // is what offsets the shadows from their cards. The layer for resting cards is shifted
        // about half as far, 0.5% and 0.3%, so a card in motion seems to be lifted higher.
        movingShadowLayer->setPosition(static_cast<float>(visible.width * 0.511),
                                       static_cast<float>(visible.height * 0.494));
        addChild(movingShadowLayer, kMovingShadowZ);
    }
    shadowLayer = ShadowRenderTexture::create(visible);
    if (shadowLayer) {
        shadowLayer->setPosition(static_cast<float>(visible.width * 0.505),
                                 static_cast<float>(visible.height * 0.497));
        addChild(shadowLayer, kShadowZ, "shadow");
    }

    const engine::Application* app = engine::Application::getInstance();
    const bool chinese = app && app->getCurrentLanguage() == engine::LanguageType::CHINESE;
    // Has to be chosen before setUI, which makes its labels with this font.
    fontFile = chinese ? "NotoSansCJKsc-DemiLight.otf" : "rounded-x-mplus-2p-regular.ttf";
    engine::MenuItemFont::setFontName(fontFile);
    engine::MenuItemFont::setFontSize(36);
    TableWindow::setFontName(fontFile);
    TableWindow::setFontSize(31);

    showBackground();
    setUI();
    if (SettingsKeys::read(SettingsKeys::usedeckbutton)) {
        showDeckbutton();
    }
    setupWakuTexture();

    // Zeroed before the resume or deal below, so that a time set there is not wiped out again.
    sc_time = 0;
    schedule([this](float dt) { timer(dt); }, kTimerInterval, kTimerKey);
    // Must use the same key as the schedule call above, since the key ties the forecast to the
    // timer it speaks for.
    setScheduleLookahead(kTimerKey,
                         [this](std::span<const float> passed) { return quietTimerCalls(passed); });

    // The rebuild after a size change comes through here too: onScreenSizeChanged saves the game
    // right before it creates the new scene, and this branch picks it up. Resuming and dealing
    // place cards, so the layout must be complete by now.
    if (SettingsKeys::read(SettingsKeys::existpause)) {
        resumeFromPause();
    } else {
        dealstock();
    }

    // Scales rand(), at most 2^31 - 1, to the range 0 to 1. About one table in four falls below
    // 0.26 and loads the interstitial eleven seconds after it was set up.
    const float chance = static_cast<float>(std::rand()) * 4.656612873077393e-10f; // 2^-31
    if (static_cast<double>(chance) < kInterstitialChance) {
        runAction(engine::Sequence::create(
            engine::DelayTime::create(11),
            engine::CallFunc::create([] { AdManager::getInstance()->loadInterstitial(); })));
    }

    auto* sizeListener = engine::EventListenerCustom::create(
        AppMainBase::EVENT_SCREEN_SIZE_CHANGED,
        [this](engine::EventCustom*) { onScreenSizeChanged(); });
    dispatcher->addEventListenerWithSceneGraphPriority(sizeListener, this);
    return true;
}

// On a 640 x 1136 screen the width decides: cardScale is 0.432, a card is 86 x 130, the piles
// stand 90 apart and face-up cards step by 48.6. The height decides once the screen is less than
// 1.5 times as high as wide.
void GameScene::initializePositionVariables() {
    safeAreaTop = DeviceUtil::getSafeArea()[0];
    const engine::Size visible = visibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // Card pictures are 200 x 300: the table is about 7.4 card widths wide and 7.4 x 1.5 high.
    cardScale = std::min(w / 200 / 7.4f, h / 300 / 7.4f);
    const float cardH = cardScale * 300;
    // The second limit matters on wide screens, where the height sets the card size: at 1024 x 768
    // the piles stand 73 apart, 6% more than a card's width, instead of spreading to 144.
    lineSpacing = std::min(w / 7.1f, cardScale * 200 * 1.06f);
    // These positions do not include the safe area. Code that uses them directly must subtract
    // safeAreaTop itself, as setupWakuTexture does.
    topLeftPos = engine::Vec2(static_cast<float>(w * 0.09), h - cardH);
    topRightPos = engine::Vec2(static_cast<float>(w * 0.91), h - cardH);
    lineTopPos = engine::Vec2(w * 0.5f, h - cardH * 2.11f);
    faceUpOffset = cardH / 2.67f;
}

// Works from the card's line and its index in that pile, so both must be up to date before the
// call; the waste in draw-three mode also reads the card's tag. A null card, or a tableau card
// missing from its pile, gets the origin.
engine::Vec2 GameScene::getCardPos(CardSprite* card) {
    if (!card) {
        return {};
    }
    const int line = card->getLine();
    if (isTableau(line)) {
        const CardList& pile = lines[static_cast<std::size_t>(line)];
        const int index = indexIn(pile, card);
        if (index < 0) {
            engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                             "%s: Not exist the card(%d %d) in LINE(%d)", "getCardPos",
                             static_cast<int>(card->getSuit()), card->getVal(), line);
            return {};
        }
        // A face-down card takes 0.38 of a face-up card's step.
        float below = 0; // the steps of the cards under this one
        float whole = 0; // the steps of the whole pile
        // The loop goes on past the card because the step depends on the whole pile. With three
        // cards face down and two face up, `whole` is 3.14 and the last card lies 2.14 steps below
        // the first. Adding, removing or turning a card can therefore change the place of every
        // other card in the pile.
        for (std::size_t i = 0; i < pile.size(); ++i) {
            if (static_cast<int>(i) == index) {
                below = whole;
            }
            whole = pile[i]->getSide() ? static_cast<float>(whole + 0.38) : whole + 1;
        }
        // The whole pile must fit between its first card and the band above the foot.
        float step = faceUpOffset;
        const float room = lineTopPos.y - (bottomMargin + kHudBand);
        // The shrinking loop needs a positive room: whole * step cannot drop below zero, so with a
        // negative room it would run forever.
        if (room <= 0) {
            step = kMinimumFaceUpStep;
        } else {
            // Six cards face down and thirteen face up make 15.28 steps. At 48.6 each they need
            // 742; with a room of 650 the step shrinks twice, to 39.4, and the pile takes 601.
            while (room < whole * step) {
                step = static_cast<float>(step * 0.9);
            }
        }
        // getLinePos has already taken off the safe area, and the tableau is symmetric, so this
        // returns ahead of the mirroring and the subtraction at the end.
        const engine::Vec2 first = getLinePos(line);
        return {first.x, first.y - below * step};
    }

    // The places below are worked out with the stock on the left; for a stock on the right, x is
    // mirrored at the end, so that 57.6 becomes 582.4 on a screen 640 wide.
    const bool stockOnRight = SettingsKeys::read(SettingsKeys::deckpos) == 0;
    engine::Vec2 pos;
    if (line == kDeckLine) {
        // Each card lies slightly left of and above the one under it, which gives the stock its
        // thickness: the 24th card is 6 units to the side and 5.5 up.
        const float k = static_cast<float>(indexIn(deck, card));
        pos = {topLeftPos.x - 0.26f * k, topLeftPos.y + 0.24f * k};
    } else if (line == kOpenedLine) {
        const float width = card->getContentSize().width * cardScale;
        if (draw3) {
            const int slot = card->getTag();
            // Turning the slots round for a stock on the left makes up for the missing mirroring:
            // slot 0 is the rightmost of the three and slot 2 the leftmost on either side, so the
            // fan overlaps the same way.
            const int j = stockOnRight ? slot : 2 - slot;
            pos = {topLeftPos.x + (width + 8 + 29 * static_cast<float>(j)), topLeftPos.y};
        } else {
            pos = {topLeftPos.x + width + 15, topLeftPos.y};
        }
    } else if (isHomecell(line)) {
        pos = {topRightPos.x - lineSpacing * static_cast<float>(homecellIndex(line)),
               topRightPos.y};
    } else {
        assert(false && "getCardPos: a card with a pile number 0..6, 8, 9, 10..13");
        return {};
    }
    if (stockOnRight) {
        pos.x = visibleSize().width - pos.x;
    }
    pos.y -= safeAreaTop;
    return pos;
}

// Tableau places are worked out here and the rest come from getCardPos. That method calls back for
// tableau lines alone, so the two cannot go round in circles.
engine::Vec2 GameScene::getLinePos(int line) {
    // Every number below the waste's lies in the tableau row.
    if (line < kOpenedLine) {
        return {lineTopPos.x + lineSpacing * static_cast<float>(line - 3),
                lineTopPos.y - safeAreaTop};
    }
    const engine::RefPtr<CardSprite> probe = CardSprite::createWith(Dummy, 0, false);
    if (!probe) {
        return {};
    }
    // The probe is in no pile, so for the stock its index is -1 and the result lies a fraction of
    // a unit off the bottom card's place.
    probe->setLine(line);
    return getCardPos(probe);
}

// The target is fixed at the time of the call, not when the delay ends. The card must already be
// in its new pile, and later changes to that pile do not correct a queued move.
void GameScene::moveCardToitsPos(CardSprite* card, float delay) {
    if (card) {
        card->moveActionTo(getCardPos(card), delay);
    }
}

engine::Sprite* GameScene::showBackground() {
    if (engine::Node* shown = getChildByTag(kBackgroundTag)) {
        // Cross-fade: the old picture goes once the new one has faded in over it.
        shown->setTag(0);
        shown->runAction(engine::Sequence::create(engine::DelayTime::create(kBackgroundFade),
                                                  engine::RemoveSelf::create()));
        // The old picture has just lost its tag, so this inner call finds no background and goes
        // on to create one; the recursion is one level deep.
        engine::Sprite* fresh = showBackground();
        if (fresh) {
            fresh->setOpacity(0);
            fresh->runAction(engine::FadeIn::create(kBackgroundFade));
        }
        return fresh;
    }
    char file[40];
    std::snprintf(file, sizeof file, "nbg%d-compressor.jpg",
                  SettingsKeys::read(SettingsKeys::bgnum));
    engine::Sprite* background = engine::Sprite::create(file);
    if (!background) {
        return nullptr;
    }
    const engine::Size visible = visibleSize();
    background->setPosition(visible.width / 2, visible.height / 2);
    // The larger ratio makes the picture cover the screen, with the excess hanging over the edges:
    // at 640 x 1136 the ratios are 0.75 and 1, so it keeps its full size and is cut at the sides.
    background->setScale(std::max(visible.width / 852, visible.height / 1136));
    addChild(background, kBackgroundZ, kBackgroundTag);
    return background;
}

void GameScene::setUI() {
    createManu();

    const engine::Size visible = visibleSize();
    const float hudY = bottomMargin + kHudBand;
    const float iconY = hudY + kHudIconHeight / 3;

    auto makeIcon = [this](const char* file, bool shown, engine::Vec2 anchor, engine::Vec2 at) {
        engine::Sprite* icon = engine::Sprite::create(file);
        if (!icon) {
            return icon;
        }
        if (icon->getContentSize().height > 0) {
            icon->setScale(kHudIconHeight / icon->getContentSize().height);
        }
        icon->setOpacity(220);
        icon->setVisible(shown);
        icon->setAnchorPoint(anchor);
        icon->setPosition(at);
        addChild(icon, kHudZ);
        return icon;
    };
    timeIcon = makeIcon("timeico.png", showtime, {0, 0}, {4, iconY});
    moveIcon = makeIcon("moveico.png", showscore, {1, 0}, {visible.width - 65, iconY});

    // The icon starts at x = 4, so the text begins 7 units after its scaled right edge. Without an
    // icon the text starts at 11.
    const float timeX =
        timeIcon ? timeIcon->getContentSize().width * timeIcon->getScaleX() + 11 : 11;
    timeLabel =
        engine::Label::createWithTTF("0:00", fontFile, kHudFontSize, engine::Size(0, 0),
                                     engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (timeLabel) {
        timeLabel->setVisible(showtime);
        timeLabel->setAnchorPoint({0, 0});
        timeLabel->setPosition(timeX, hudY);
        addChild(timeLabel, kHudZ);
    }
    moveLabel = engine::Label::createWithTTF("0", fontFile, kHudFontSize);
    if (moveLabel) {
        moveLabel->setVisible(showscore);
        // Anchored at its right edge, so a growing count extends to the left, into the 65 units
        // kept free between the icon and the screen's edge.
        moveLabel->setAnchorPoint({1, 0});
        moveLabel->setPosition(visible.width, hudY);
        addChild(moveLabel, kHudZ);
    }
}

// The clock stops once `clear` is set, but the labels are still refreshed. showtime and showscore
// are looked at on each call, so a change to them shows up at the next one. Anything added here
// that changes the screen must also be taken into account in quietTimerCalls, or its calls may be
// counted as quiet.
void GameScene::timer(float dt) {
    if (!clear) {
        sc_time += dt;
    }
    auto showPair = [](engine::Node* label, engine::Node* icon, bool shown) {
        if (label) {
            label->setVisible(shown);
        }
        if (icon) {
            icon->setVisible(shown);
        }
    };
    if (timeLabel) {
        if (showtime) {
            if (!timeLabel->isVisible()) {
                showPair(timeLabel, timeIcon, true);
            }
            timeLabel->setString(HudText::clock(static_cast<int>(sc_time)).text);
        } else if (timeLabel->isVisible()) {
            showPair(timeLabel, timeIcon, false);
        }
    }
    if (moveLabel) {
        if (showscore) {
            if (!moveLabel->isVisible()) {
                showPair(moveLabel, moveIcon, true);
            }
            moveLabel->setString(HudText::count(historyCount).text);
        } else if (moveLabel->isVisible()) {
            showPair(moveLabel, moveIcon, false);
        }
    }
}

// Counts how many of the coming calls, from the first on, would leave the screen as it is;
// `passed` holds the time each of them will add. Zero means the very next call has something to
// show. Nothing is changed here, sc_time included.
std::size_t GameScene::quietTimerCalls(std::span<const float> passed) const {
    // A call shows something when it turns a label on or off, or gives one another text.
    if ((timeLabel && timeLabel->isVisible() != showtime) ||
        (moveLabel && moveLabel->isVisible() != showscore) ||
        (moveLabel && showscore && !(HudText::count(historyCount) == moveLabel->getString()))) {
        return 0;
    }
    if (!timeLabel || !showtime) {
        return passed.size();
    }
    const int shownSeconds = static_cast<int>(sc_time);
    if (!(HudText::clock(shownSeconds) == timeLabel->getString())) {
        return 0;
    }
    // The same float additions as the calls will make.
    float time = sc_time;
    // With sc_time at 12.75, "0:12" on screen and steps of 0.1, the times are 12.85, 12.95 and
    // 13.05: the third call changes the text, so the result is 2. Once `clear` is set the time
    // stands still and all the calls are quiet.
    for (std::size_t i = 0; i < passed.size(); ++i) {
        if (!clear) {
            time += passed[i];
        }
        if (static_cast<int>(time) != shownSeconds) {
            return i;
        }
    }
    return passed.size();
}

// Can be run again on a table that already has its frames: the old frames and the circle are
// removed and made anew, while the stock's tap area is kept and just scaled and placed again.
void GameScene::setupWakuTexture() {
    if (getChildByTag(kPileFrameTag)) {
        // All the pile frames share one tag and each pass removes one of them, hence the loop.
        while (engine::Node* frame = getChildByTag(kPileFrameTag)) {
            removeChild(frame, true);
        }
        removeChildByName("circle", true);
    }

    auto* tapArea = static_cast<CardSprite*>(getChildByTag(kStockTapAreaTag));
    if (!tapArea) {
        tapArea = CardSprite::createWith(Dummy, 0, false);
        if (tapArea) {
            // The line is what makes getCardPos treat this placeholder as part of the stock,
            // although the deck does not list it.
            tapArea->setLine(kDeckLine);
            tapArea->setOpacity(14);
            addChild(tapArea, kPileFrameZ, kStockTapAreaTag);
        }
    }
    if (tapArea) {
        tapArea->setScale(cardScale);
        // Outside the stock: the place of index -1, just off the stock's base.
        tapArea->setPosition(getCardPos(tapArea));
    }

    auto addFrame = [this](Suit kind, engine::Vec2 at) {
        CardSprite* frame = CardSprite::createWith(kind, 0, false);
        if (!frame) {
            return;
        }
        frame->setPosition(at);
        frame->setScale(cardScale);
        frame->setOpacity(80);
        addChild(frame, kPileFrameZ, kPileFrameTag);
    };
    for (int i = -3; i <= 3; ++i) {
        addFrame(Dummy,
                 {lineTopPos.x + lineSpacing * static_cast<float>(i), lineTopPos.y - safeAreaTop});
    }
    for (int f = kFirstHomecellLine; f <= kLastHomecellLine; ++f) {
        addFrame(Homecell, getLinePos(f));
    }

    engine::Sprite* circle = engine::Sprite::create("circle.png");
    if (circle) {
        circle->setScale(cardScale);
        circle->setPosition(getLinePos(kDeckLine));
        // Additive blending adds the picture's colours to those beneath it, so its black parts
        // leave the background unchanged.
        circle->setBlendFunc(engine::BlendMode::Additive);
        addChild(circle, kPileFrameZ, "circle");
    }
}

void GameScene::onScreenSizeChanged() {
    saveSuspendedState(true);
    // The box comes frames later, and more size changes may come before it. Only the box asked
    // for last rebuilds, once, from the table running then: an earlier rebuild would use up the
    // record and leave the later one to deal a new game.
    const unsigned request = ++rebuildRequests;
    // The callback captures only the request number, not `this`: by the time the box arrives this
    // scene may have been replaced, so the table is looked up again.
    AdManager::getInstance()->getBannerAdBoundingBox([request](const engine::Rect& box) {
        if (request != rebuildRequests) {
            return;
        }
        engine::Director* director = engine::Director::getInstance();
        if (GameScene* table = findIn(director->getRunningScene())) {
            // Saved a second time because play can go on while the box is awaited; the first
            // record would lose those moves.
            table->saveSuspendedState(true);
        }
        const engine::GLView* view = director->getOpenGLView();
        const float safeBottom = view ? view->getSafeAreaRect().getMinY() : 0.0f;
        // The new table's bottom margin is the top edge of the banner or of the lower safe area,
        // whichever is higher; a box edge that is not a number leaves the safe area to decide.
        engine::Scene* next = createScene(largerOf(box.getMaxY(), safeBottom));
        if (next) {
            director->replaceScene(next);
        }
    });
}
