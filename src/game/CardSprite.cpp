// One card: its picture, its queued moves, the flip with its hop, and its move history.
#include "game/CardSprite.h"

#include "app/SoundEngine.h"
#include "engine/actions/Actions.h"
#include "engine/render/SpriteFrameCache.h"
#include "store/SettingsKeys.h"
#include "store/SuspendedGame.h"

#include <cstdio>
#include <new>

namespace {

bool mute = false;

constexpr const char* kFlipSound = "spo_ge_toranpu_hiku03.mp3";
constexpr float kFlipHalfDuration = 0.1f;
constexpr float kEaseRate = 2.0f;

// The image letter of a playing card's suit.
char suitLetter(Suit suit) {
    switch (suit) {
    case Diamond:
        return 'd';
    case Club:
        return 'c';
    case Heart:
        return 'h';
    case Spade:
        return 's';
    default:
        return '?';
    }
}

} // namespace

CardSprite* CardSprite::createWith(Suit suit, int val, bool side) {
    const std::string frameName = getCardImageFileName(suit, val, side);
    auto* card = new (std::nothrow) CardSprite();
    if (!card) {
        return nullptr;
    }
    // A frame missing from the atlas still gives a card; the sprite logs it and shows nothing.
    if (!card->initWithSpriteFrameName(frameName)) {
        card->release();
        return nullptr;
    }
    card->setSuit(suit);
    card->setVal(val);
    card->setSide(side);
    card->autorelease();
    return card;
}

std::string CardSprite::getCardImageFileName(Suit suit, int val, bool side) {
    if (val == 0) {
        return "dummy.png";
    }
    char name[32];
    if (side) {
        std::snprintf(name, sizeof name, "ura%d.png", SettingsKeys::read(SettingsKeys::uranum));
        return name;
    }
    switch (suit) {
    case Diamond:
    case Club:
    case Heart:
    case Spade:
        std::snprintf(name, sizeof name, "%c%d.png", suitLetter(suit), val);
        return name;
    case Homecell:
        return "homecell.png";
    default:
        return "dummy.png";
    }
}

void CardSprite::setMute(bool value) {
    mute = value;
}

bool CardSprite::isMute() {
    return mute;
}

void CardSprite::changeImage() {
    setSpriteFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        getCardImageFileName(suit, val, side)));
}

void CardSprite::moveActionTo(const engine::Vec2& pos, float delay) {
    moveTargets.insert(moveTargets.begin(), pos);
    moving = true;
    if (delay == 0) {
        moveaction();
        return;
    }
    engine::Action* start = engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CallFuncN::create([](engine::Node* node) {
            static_cast<CardSprite*>(node)->moveaction();
        }));
    start->setTag(kDelayedMoveTag);
    runAction(start);
}

void CardSprite::moveaction() {
    if (moveTargets.empty()) {
        return;
    }
    const engine::Vec2 target = moveTargets.back();
    moveTargets.pop_back();

    stopAllActionsByTag(kMoveTag);
    stopAllActionsByTag(kRespaceTag);
    if (fliping) {
        stopAllActionsByTag(kHopTag);
    }
    if (startCallback) {
        startCallback(this);
    }
    engine::Action* move = engine::Sequence::create(
        engine::EaseInOut::create(engine::MoveTo::create(kMoveDuration, target), kEaseRate),
        engine::CallFuncN::create([](engine::Node* node) {
            auto* card = static_cast<CardSprite*>(node);
            card->moving = false;
            if (card->endCallback) {
                card->endCallback(card);
            }
        }));
    move->setTag(kMoveTag);
    runAction(move);
}

void CardSprite::stopMoveActions() {
    const bool moveRunning = getActionByTag(kMoveTag) != nullptr;
    const bool startPending = getActionByTag(kDelayedMoveTag) != nullptr;
    if (moveRunning) {
        moving = false;
        if (endCallback) {
            endCallback(this);
        }
    } else if (startPending) {
        // No move began, so no end to report; but nothing will clear the flag later either, and a
        // card left "moving" would hold the win check forever.
        moving = false;
    }
    moveTargets.clear();
    stopAllActionsByTag(kDelayedMoveTag);
    stopAllActionsByTag(kMoveTag);
    stopAllActionsByTag(kRespaceTag);
}

void CardSprite::flipfaceup(float delay) {
    if (side) {
        side = false;
        runFlipAction(delay);
    }
}

void CardSprite::flipfacedown(float delay) {
    if (!side) {
        side = true;
        runFlipAction(delay);
    }
}

void CardSprite::runFlipAction(float delay) {
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFuncN::create([](engine::Node* node) {
                                           static_cast<CardSprite*>(node)->flipStep();
                                       })));
}

void CardSprite::flipStep() {
    if (fliping) {
        // Another flip is turning the card: only let the picture catch up with the side.
        changeImage();
        return;
    }
    fliping = true;
    if (startCallback) {
        startCallback(this);
    }
    const float scale = getScaleX();
    const float stretched = static_cast<float>(scale * 1.04);
    runAction(engine::Sequence::create(engine::ScaleTo::create(kFlipHalfDuration, 0, stretched),
                                       engine::CallFunc::create([] {
                                           if (!mute) {
                                               SoundEngine::getInstance()->playEffect(kFlipSound);
                                           }
                                       }),
                                       engine::CallFuncN::create([](engine::Node* node) {
                                           static_cast<CardSprite*>(node)->changeImage();
                                       }),
                                       engine::ScaleTo::create(kFlipHalfDuration, scale, scale),
                                       engine::CallFuncN::create([](engine::Node* node) {
                                           auto* card = static_cast<CardSprite*>(node);
                                           card->fliping = false;
                                           if (card->endCallback) {
                                               card->endCallback(card);
                                           }
                                       })));
    // A card on its way somewhere, re-spacing included, does not hop: two moves of one card at
    // once would not end where either means it to.
    if (!moving && getActionByTag(kRespaceTag) == nullptr) {
        const float hop = static_cast<float>(getContentSize().height / 8.7);
        // Up and down by the same offset need not come back to the same float, and a card a hair
        // off its place looks to the scene like a pile that needs re-spacing: land exactly.
        const engine::Vec2 place = getPosition();
        engine::Action* hopAction = engine::Sequence::create(
            engine::MoveBy::create(kFlipHalfDuration, {0, hop}),
            engine::MoveBy::create(kFlipHalfDuration, {0, -hop}),
            engine::CallFuncN::create([place](engine::Node* node) { node->setPosition(place); }));
        hopAction->setTag(kHopTag);
        runAction(hopAction);
    }
}

void CardSprite::pushHistory(int k, int v) {
    history[k] = v;
}

int CardSprite::checkLastHistory(int k) const {
    if (history.empty()) {
        return -1;
    }
    const auto& newest = *history.rbegin();
    return newest.first == k ? newest.second : -1;
}

void CardSprite::deleteLastHistroy() {
    if (!history.empty()) {
        history.erase(std::prev(history.end()));
    }
}

void CardSprite::deleteHistroy(int k) {
    history.erase(k);
}

std::string CardSprite::getJsonString() const {
    return SuspendedGame::cardText(static_cast<int>(suit), val, side, history);
}
