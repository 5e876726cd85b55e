// Making the cards and putting them on the table: the shuffled deal with its animation, drawing
// from the stock and turning the waste over, the deck button, and the side of the stock.
#include "app/ShadowRenderTexture.h"
#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"
#include "game/DealOrder.h"
#include "game/GameScene.h"
#include "solver/WinnableSeeds.h"
#include "store/SettingsKeys.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// Program-wide, not per table: a seed set once serves each later deal until it is replaced. With
// the "winnable" setting on, it is only where the search for a seed begins.
std::optional<unsigned> dealSeed;

constexpr float kDealStep = 0.045f;
// The stock is dealt while the tableau still is: its first card starts at 28 * 0.0225 = 0.63 s,
// the last tableau card at 27 * 0.045 = 1.215 s.
constexpr float kStockDealStep = 0.0225f;
constexpr float kTurnOverStep = 0.0275f;
constexpr float kAutoMoveAfterDraw = 0.37f;
constexpr float kDeckButtonDragDistance = 20;

} // namespace

bool GameScene::deckButtonDragging = false;

void GameScene::setDealSeed(std::optional<unsigned> seed) {
    dealSeed = seed;
}

// `side` true makes the card face down. The card joins the scene and the resting shadow layer but
// no pile; the caller must set its line and add it to one. Null when the sprite cannot be made.
CardSprite* GameScene::makeCardSprite(Suit suit, int val, bool side) {
    CardSprite* card = CardSprite::createWith(suit, val, side);
    if (!card) {
        return nullptr;
    }
    card->setScale(cardScale);
    // The scene owns its cards, so the callbacks never outlive it.
    card->setStartCallback([this](CardSprite* c) {
        c->setLocalZOrder(kMovingCardZ);
        if (movingShadowLayer) {
            movingShadowLayer->addNode(c);
        }
    });
    card->setEndCallback([this](CardSprite* c) {
        // A drawn card moves and flips at once and each action can end first, so the card counts
        // as resting only when neither is still running.
        if (c->getMoving() || c->getFliping()) {
            return;
        }
        // Must come before orderRestingCards, which skips any card that is not at the resting
        // z-order; otherwise the card that just landed would be left out.
        c->setLocalZOrder(kRestingCardZ);
        if (movingShadowLayer) {
            movingShadowLayer->deleteNode(c);
        }
        orderRestingCards(c->getLine());
    });
    addChild(card, kRestingCardZ, kCardTag);
    if (shadowLayer) {
        shadowLayer->addNode(card);
    }
    return card;
}

// Cards at rest share one z-order and draw in order of arrival, and cards come to rest in
// whatever order their actions end. Re-adding the pile's resting cards in pile order keeps a card
// that lands from covering the cards above it.
void GameScene::orderRestingCards(int line) {
    const CardList* pile = pileForLine(line);
    if (!pile) {
        return;
    }
    for (const auto& card : *pile) {
        // Cards still in motion are passed over, since they belong above the table; each one's own
        // end callback brings the pile back here once it rests.
        if (card->getLocalZOrder() == kRestingCardZ && !card->getMoving() && !card->getFliping()) {
            reorderChild(card, kRestingCardZ);
        }
    }
}

// The piles are filled completely before any animation is queued. The moves and flips are only
// delayed actions, so when this returns the game state is already that of the finished deal.
void GameScene::dealstock() {
    unsigned seed = dealSeed ? *dealSeed : static_cast<unsigned>(std::time(nullptr));
    if (SettingsKeys::read(SettingsKeys::winnable)) {
        seed = solver::firstWinnableSeed(seed, draw3);
    }
    // Seeding directly before the shuffle makes the order depend on the seed alone; another rand()
    // call in between would change the deal for a given seed.
    std::srand(seed);
    const std::array<int, deal::kCardCount> ids = deal::shuffledIds([] { return std::rand(); });

    const engine::Vec2 dealPoint = (topLeftPos + topRightPos) * 0.5f;
    std::vector<engine::RefPtr<CardSprite>> working;
    working.reserve(52);
    for (int id : ids) {
        const auto suit = static_cast<Suit>(deal::suitOfId(id));
        CardSprite* card = makeCardSprite(suit, deal::valueOfId(id), true);
        if (!card) {
            // A card that could not be made is left out, which is why the loops below check for an
            // empty or short pile.
            continue;
        }
        card->setPosition(dealPoint);
        working.push_back(card);
    }

    for (int line = kFirstTableauLine; line <= kLastTableauLine; ++line) {
        for (int n = 0; n <= line && !working.empty(); ++n) {
            engine::RefPtr<CardSprite> card = working.back();
            working.pop_back();
            card->setLine(line);
            lines[static_cast<std::size_t>(line)].push_back(card);
        }
    }

    // Row by row: one card to each of lines r..6, left to right.
    int t = 0;
    for (std::size_t row = 0; row < kTableauCount; ++row) {
        for (std::size_t line = row; line < kTableauCount; ++line) {
            if (row < lines[line].size()) {
                CardSprite* card = lines[line][row];
                card->moveActionTo(getCardPos(card), static_cast<float>(t) * kDealStep);
            }
            // Counts even where a card is absent, so the rhythm of the others stays the same.
            ++t;
        }
    }
    for (int i = kFirstTableauLine; i <= kLastTableauLine; ++i) {
        const CardList& pile = lines[static_cast<std::size_t>(i)];
        if (!pile.empty()) {
            pile.back()->flipfaceup(static_cast<float>(25 + i) * kDealStep);
        }
    }

    for (std::size_t k = 0; k < working.size(); ++k) {
        CardSprite* card = working[k];
        card->setLine(kDeckLine);
        deck.push_back(card);
        card->moveActionTo(getCardPos(card), static_cast<float>(28 + k) * kStockDealStep);
    }

    // The automatic moves change the piles right now and only their animations wait: 49 * 0.045 =
    // 2.205 s, later than the last flip's start at 1.395 s.
    autoMoveToHomecell(49 * kDealStep);
}

// Draws one card, or up to three in draw-three; with the stock empty it turns the waste over, and
// with both empty it does nothing and adds no history step.
void GameScene::deckTapped(float delay) {
    if (!deck.empty()) {
        // The first card drawn takes the farthest fan slot; the last, the waste's new top, slot 0.
        int slot = draw3 ? 2 : 0;
        while (slot >= 0 && !deck.empty()) {
            // Holds its own reference, because replaceCard takes the card out of the pile this
            // entry belongs to.
            const engine::RefPtr<CardSprite> card = deck.back();
            // The node tag now carries the fan slot in place of kCardTag, so cards of the waste
            // cannot be found by that tag.
            card->setTag(slot);
            replaceCard(card, kOpenedLine, historyCount);
            card->moveActionTo(getCardPos(card), delay);
            card->flipfaceup(delay);
            --slot;
        }
        // Raised once after the loop, so all cards of one draw share a single history key.
        ++historyCount;
        // Zero marks a tap by the player. autoMoveToHomecell draws through this method with a
        // positive delay, so its own draws do not start it again from within its loop.
        if (delay == 0) {
            autoMoveToHomecell(kAutoMoveAfterDraw);
        }
        return;
    }
    if (opened.empty()) {
        return;
    }
    // The waste turned over: its top card becomes the bottom of the new stock.
    int k = 0;
    while (!opened.empty()) {
        const engine::RefPtr<CardSprite> card = opened.back();
        replaceCard(card, kDeckLine, historyCount);
        const float start = static_cast<float>(k) * kTurnOverStep + delay;
        card->moveActionTo(getCardPos(card), start);
        card->flipfacedown(start);
        ++k;
    }
    ++historyCount;
}

// Only tags change here; moving the returned cards is left to the caller. With five cards in the
// waste the slots from the bottom up are 2, 2, 2, 1, 0.
std::vector<CardSprite*> GameScene::restackWasteFan() {
    std::vector<CardSprite*> changed;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        const std::size_t fromTop = opened.size() - 1 - i;
        const int slot = fromTop < 2 ? static_cast<int>(fromTop) : 2;
        if (opened[i]->getTag() != slot) {
            opened[i]->setTag(slot);
            changed.push_back(opened[i]);
        }
    }
    return changed;
}

void GameScene::showDeckbutton() {
    // A second call must not add another button, whose listener would also answer the taps.
    if (getChildByTag(kDeckButtonTag)) {
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Sprite* button = engine::Sprite::createWithSpriteFrameName("dummy.png");
    if (!button) {
        return;
    }
    button->setScale(static_cast<float>(cardScale * 1.07));
    button->setPosition(visible.width * 0.5f, static_cast<float>(visible.height * 0.4));
    button->setOpacity(180);
    addChild(button, kDeckButtonZ, kDeckButtonTag);
    if (shadowLayer) {
        shadowLayer->addNode(button);
    }

    // Pressed, the button sinks onto its shadow; lifted, it casts the shadow again.
    const engine::Vec2 center(visible.width * 0.5f, visible.height * 0.5f);
    const engine::Vec2 shadowOffset =
        shadowLayer ? shadowLayer->getPosition() - center : engine::Vec2();
    auto sink = [this, button, shadowOffset] {
        button->setPosition(button->getPosition() + shadowOffset);
        if (shadowLayer) {
            shadowLayer->deleteNode(button);
        }
    };
    auto lift = [this, button, shadowOffset] {
        button->setPosition(button->getPosition() - shadowOffset);
        if (shadowLayer) {
            shadowLayer->addNode(button);
        }
    };

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [button, sink](engine::Touch* touch, engine::Event*) {
        // Testing in the button's own space takes its scale and dragged position into account.
        const engine::Vec2 local = button->convertToNodeSpace(touch->getLocation());
        const engine::Size size = button->getContentSize();
        if (!engine::Rect(0, 0, size.width, size.height).containsPoint(local)) {
            return false;
        }
        sink();
        deckButtonDragging = false;
        return true;
    };
    listener->onTouchMoved = [button, lift](engine::Touch* touch, engine::Event*) {
        button->setPosition(button->getPosition() + touch->getDelta());
        // Measured from where the touch began, so a jitter of up to 20 units is still a tap. Once
        // set, the flag holds until the next press, even if the finger returns.
        if (!deckButtonDragging &&
            touch->getStartLocation().distance(touch->getLocation()) > kDeckButtonDragDistance) {
            deckButtonDragging = true;
            lift();
        }
    };
    listener->onTouchEnded = [this, lift](engine::Touch*, engine::Event*) {
        // A drag already lifted the button on passing the threshold; lifting again would shift it
        // by the shadow offset a second time.
        if (deckButtonDragging) {
            return;
        }
        deckTapped(0);
        lift();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, button);
}

int GameScene::changeDeckPos() {
    // The setting is 0 or 1, and the exclusive or swaps the two. It is stored before the layout is
    // redone, and the new value is returned.
    const int side = SettingsKeys::read(SettingsKeys::deckpos) ^ 1;
    SettingsKeys::write(SettingsKeys::deckpos, side);
    SettingsKeys::flush();
    setupWakuTexture();
    for (CardList* pile :
         {&deck, &opened, &homecells[0], &homecells[1], &homecells[2], &homecells[3]}) {
        for (const auto& card : *pile) {
            // A move still under way would carry the card on to its place on the old side.
            card->stopMoveActions();
            card->setPosition(getCardPos(card));
        }
    }
    return side;
}
