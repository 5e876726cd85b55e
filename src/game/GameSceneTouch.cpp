// The table's touch handlers: picking cards up, dragging them, and the tap or drop that moves them.
#include "engine/events/Touch.h"
#include "game/GameScene.h"

namespace {

// A tap lifts within this time (play time, which the timer advances every 0.1 s).
constexpr float kTapTime = 0.5f;
// Automatic moves start this long after a move, once the dropped cards are under way.
constexpr float kAutoMoveDelay = 0.37f;

} // namespace

bool GameScene::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    const engine::Vec2 p = convertToNodeSpace(touch->getLocation());

    // A touch outside the open popup only closes it; one inside belongs to the popup.
    if (engine::Node* popup = getChildByTag(kPopupTag)) {
        if (!popup->getBoundingBox().containsPoint(p)) {
            closeMenuDisplay();
        }
        return false;
    }
    if (inputLocked) {
        return false;
    }
    if (engine::Node* stockArea = getChildByTag(kStockTapAreaTag);
        stockArea && stockArea->getBoundingBox().containsPoint(p)) {
        deckTapped(0);
        return false;
    }

    std::vector<CardSprite*> candidates;
    if (!opened.empty()) {
        candidates.push_back(opened.back());
    }
    for (const CardList& pile : lines) {
        for (CardSprite* card : pile) {
            if (chkCanStartMove(card)) {
                candidates.push_back(card);
            }
        }
    }
    for (const CardList& pile : homecells) {
        if (!pile.empty()) {
            candidates.push_back(pile.back());
        }
    }

    movingCards.clear();
    // Front-most first: the foundations, then the tableau from the right and each pile from its
    // top card down, so the card that lies on top under the finger wins.
    CardSprite* touched = nullptr;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if ((*it)->getBoundingBox().containsPoint(p)) {
            touched = *it;
            break;
        }
    }
    if (touched == nullptr) {
        return false;
    }
    for (CardSprite* card = touched; card != nullptr; card = getNextCard(card)) {
        card->stopMoveActions();
        card->setMoving(true);
        if (const auto& lift = card->getStartCallback()) {
            lift(card);
        }
        movingCards.emplace_back(card);
    }
    touchStartTime = sc_time;
    return true;
}

void GameScene::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (movingCards.empty()) {
        return;
    }
    // The picked-up cards hang below the first at the full face-up step.
    engine::Vec2 q = movingCards.front()->getPosition() + touch->getDelta();
    for (CardSprite* card : movingCards) {
        card->setPosition(q);
        q.y -= faceUpOffset;
    }
}

void GameScene::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    if (movingCards.empty()) {
        return;
    }
    CardSprite* first = movingCards.front();
    const long count = static_cast<long>(movingCards.size());
    const engine::Vec2 start = convertToNodeSpace(touch->getStartLocation());
    const bool tap =
        sc_time - touchStartTime < kTapTime && first->getBoundingBox().containsPoint(start);
    const int target = tap ? autoTarget(first, count) : manualTarget(first);

    if (target >= 0 && target != first->getLine()) {
        const int from = first->getLine();
        for (CardSprite* card : movingCards) {
            replaceCard(card, target, historyCount);
        }
        if (isTableau(from)) {
            const CardList& pile = lines[from];
            if (!pile.empty() && pile.back()->getSide()) {
                pile.back()->flipfaceup(0);
                pile.back()->pushHistory(historyCount, kTurnedUp);
            }
        }
        historyCount += 1;
    }
    for (CardSprite* card : movingCards) {
        card->moveActionTo(getCardPos(card), 0);
    }
    autoMoveToHomecell(kAutoMoveDelay);
    savePlaytime();
}

// The system took the finger away (a call, the app leaving): the cards go back where they lie in
// their piles, as after a drop on no pile. No pile changed, so there is nothing new for the
// automatic moves to find and they are not run.
void GameScene::onTouchCancelled(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    if (movingCards.empty()) {
        return;
    }
    for (CardSprite* card : movingCards) {
        card->moveActionTo(getCardPos(card), 0);
    }
    savePlaytime();
}
