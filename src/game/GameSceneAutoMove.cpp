// Automatic moves to the foundations, the win check, and the win's celebration.
#include "ads/AdManager.h"
#include "app/ShadowRenderTexture.h"
#include "app/SoundEngine.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "game/GameScene.h"
#include "store/SettingsKeys.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace {

// The tenth sound repeats for any further cycle.
constexpr int kLastSound = static_cast<int>(GameScene::autoMoveSounds.size()) - 1;

// Time from one cycle to the next: after cards went home, after a draw.
constexpr float kHomeStep = 0.24f;
constexpr float kDrawStep = 0.12f;

constexpr float kFlyOffSpacing = 0.4f;
// Where the flown-off cards land, above the bottom edge.
constexpr float kLandingY = 112;
// Room kept free on each side of the win's label, so its glow and shadow stay on a narrow screen.
constexpr float kCongraSideMargin = 24;

} // namespace

void GameScene::autoMoveToHomecell(float delay) {
    assert(delay > 0 && "autoMoveToHomecell: the delay must be positive (a draw at 0 starts it)");
    if (delay <= 0) {
        return;
    }
    // With automatic moves off a finished game is still won, and piles still re-spaced.
    if (!enableautomove) {
        fixLongline(true);
        gameClearCheck();
        return;
    }

    float x = delay;
    int b = 0;
    // Draw cycles in a row that sent nothing home. In a sound game the lowest card not yet home
    // turns up within one pass of the stock; a damaged resumed record may hold no such card, and
    // the draws must not go round for ever.
    std::size_t idleDraws = 0;
    for (;;) {
        std::vector<CardSprite*> candidates;
        for (const CardList& pile : lines) {
            if (!pile.empty()) {
                candidates.push_back(pile.back());
            }
        }
        if (!draw3 && !opened.empty()) {
            candidates.push_back(opened.back());
        }
        std::vector<CardSprite*> home;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(home),
                     [this](const CardSprite* card) { return shouldIgotohomecell(card); });

        float step = 0;
        if (!home.empty()) {
            for (CardSprite* card : home) {
                const int from = card->getLine();
                replaceCard(card, homecellFor(card->getSuit()), historyCount);
                card->moveActionTo(getCardPos(card), x);
                if (isTableau(from)) {
                    const CardList& pile = lines[from];
                    if (!pile.empty() && pile.back()->getSide()) {
                        pile.back()->flipfaceup(x);
                        pile.back()->pushHistory(historyCount, kTurnedUp);
                    }
                }
                historyCount += 1;
            }
            if (enablesound) {
                const char* sound = autoMoveSounds[b];
                runAction(engine::Sequence::create(
                    engine::DelayTime::create(x), engine::CallFunc::create([sound] {
                        SoundEngine::getInstance()->playEffect(sound);
                    })));
            }
            b = std::min(b + 1, kLastSound);
            idleDraws = 0;
            step = kHomeStep;
        } else {
            const bool faceDownLeft =
                std::any_of(lines.begin() + 1, lines.end(), [](const CardList& pile) {
                    return !pile.empty() && pile.front()->getSide();
                });
            if (draw3 || (deck.empty() && opened.empty()) || faceDownLeft) {
                break;
            }
            if (idleDraws > 2 * (deck.size() + opened.size() + 1)) {
                break;
            }
            deckTapped(x);
            idleDraws += 1;
            step = kDrawStep;
        }
        x += step;
    }
    fixLongline(true);
    gameClearCheck();
}

void GameScene::gameClearCheck() {
    if (clear) {
        return;
    }
    for (const CardList& pile : homecells) {
        if (pile.size() < 13) {
            return;
        }
    }
    inputLocked = true;
    clear = true;
    congraLabel = preloadCongraLabel();
    cleanSuspendedState();

    // The celebration waits until the last card has landed on its foundation.
    auto check = engine::CallFunc::create([this] {
        for (const CardList& pile : homecells) {
            if (!pile.empty() && pile.back()->getMoving()) {
                return;
            }
        }
        stopActionByTag(kWinPollActionTag);
        recordWin();
        doClearEffect();
    });
    auto* poll = engine::RepeatForever::create(
        engine::Sequence::create(check, engine::DelayTime::create(0.1f)));
    poll->setTag(kWinPollActionTag);
    runAction(poll);
}

void GameScene::recordWin() {
    if (winRecorded) {
        return;
    }
    winRecorded = true;
    saveScore();
}

void GameScene::doClearEffect() {
    if (enablesound) {
        SoundEngine::getInstance()->playEffect("decide18.mp3");
    }
    if (congraLabel == nullptr) {
        congraLabel = preloadCongraLabel();
    }
    engine::Vec2 labelPos;
    if (congraLabel != nullptr) {
        congraLabel->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                                        engine::FadeIn::create(0.3f)));
        labelPos = congraLabel->getPosition();
    }

    if (auto* particles = engine::ParticleSystem::create("particle_clear.plist")) {
        particles->setPosition(labelPos);
        particles->setAutoRemoveOnFinish(true);
        addChild(particles, kHudZ);
    }

    runAction(
        engine::Sequence::create(engine::DelayTime::create(1.6f),
                                 engine::CallFunc::create([this] { setupResultBoard(true); })));

    // The kings leave first, suit by suit, then the queens, down to the aces.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(1.4f), engine::CallFunc::create([this] {
            int k = 0;
            while (!homecells.back().empty()) {
                for (CardList& pile : homecells) {
                    if (pile.empty()) {
                        continue;
                    }
                    runClearAction(pile.back(), static_cast<float>(k) * kFlyOffSpacing);
                    pile.pop_back();
                    k += 1;
                }
            }
        })));

    if (AdManager::getInstance()->isReadyInterstitial()) {
        runAction(engine::Sequence::create(
            engine::DelayTime::create(17.0f),
            engine::CallFunc::create([] { AdManager::getInstance()->showInterstitialIfReady(); })));
    }
}

void GameScene::runClearAction(CardSprite* card, float delay) {
    assert(card && "runClearAction: no card");
    if (card == nullptr) {
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const double w = visible.width;
    const double h = visible.height;
    const engine::Vec2 p0 = card->getPosition();
    // Towards the middle of the screen: the foundations lie on the side away from the stock.
    const double dir = SettingsKeys::read(SettingsKeys::deckpos) == 0 ? 1.0 : -1.0;
    const float r = static_cast<float>(std::rand()) * 0x1p-31f;
    const engine::Vec2 end(static_cast<float>(p0.x + (r * 0.24 + 0.1) * w * dir), kLandingY);
    const engine::Vec2 top((p0.x + end.x) / 2, (p0.y + end.y) / 2 + static_cast<float>(h * 0.28));

    auto* path =
        engine::EaseSineIn::create(engine::CardinalSplineTo::create(0.9f, {p0, top, end}, 0.5f));
    auto* squash = engine::Spawn::create(
        engine::ScaleBy::create(0.1f, 1.0f, 0.2f),
        engine::Sequence::create(engine::DelayTime::create(0.04f), engine::FadeOut::create(0.06f)));
    auto* burst = engine::CallFunc::create([this, end] {
        if (auto* particles = engine::ParticleSystem::create("fireflower.plist")) {
            particles->setPosition(end);
            particles->setEndSpinVar(619);
            particles->setEmissionRate(270);
            particles->setAutoRemoveOnFinish(true);
            addChild(particles, kHudZ);
        }
    });
    card->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), path, squash, burst));

    // Lifted above the table while it flies; a king above a queen, and so on.
    engine::RefPtr<CardSprite> flying(card);
    runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CallFunc::create([this, flying] {
            flying->setLocalZOrder(flying->getVal() - flying->getSuit() + 9);
            if (movingShadowLayer != nullptr) {
                movingShadowLayer->addNode(flying);
            }
        })));
}

engine::Label* GameScene::preloadCongraLabel() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    auto* label = engine::Label::createWithTTF("Congratulation!", "JosefinSans-SemiBold.ttf", 83,
                                               engine::Size(), engine::TextHAlignment::LEFT,
                                               engine::TextVAlignment::TOP);
    if (label == nullptr) {
        return nullptr;
    }
    label->enableShadow(engine::Color4B(0, 0, 0, 70), engine::Size(6, -6), 0);
    label->setTextColor(engine::Color4B(251, 236, 53, 255));
    label->enableGlow(engine::Color4B(235, 212, 40, 230));
    label->setPosition(static_cast<float>(visible.width * 0.5),
                       static_cast<float>(visible.height * 0.76));
    // A narrow screen shows the label smaller, not cut; from about 610 units up it keeps its size.
    const float room = visible.width - 2 * kCongraSideMargin;
    const float width = label->getContentSize().width;
    if (width > room && room > 0) {
        label->setScale(label->getScale() * room / width);
    }
    label->setOpacity(0);
    addChild(label, kCongraLabelZ);
    return label;
}
