// Undo: the entries of the last move number, read from the cards' own histories, taken back.
#include "app/SoundEngine.h"
#include "game/GameScene.h"

#include <algorithm>

void GameScene::undo() {
    if (inputLocked || historyCount == 0) {
        return;
    }
    historyCount -= 1;
    const int h = historyCount;
    if (enablesound) {
        SoundEngine::getInstance()->playEffect("spo_ge_toranpu_dasu03.mp3");
    }

    for (const CardList& pile : lines) {
        for (CardSprite* card : pile) {
            if (card->checkLastHistory(h) == kTurnedUp) {
                card->flipfacedown(0);
                card->deleteHistroy(h);
            }
        }
    }

    // This order puts every card back in its old place in its old pile: a moved run bottom card
    // first, and the stock and waste from the waste's top down, so the last card drawn or turned
    // goes back first.
    std::vector<engine::RefPtr<CardSprite>> examined;
    for (const CardList& pile : lines) {
        examined.insert(examined.end(), pile.begin(), pile.end());
    }
    for (const CardList& pile : homecells) {
        if (!pile.empty()) {
            examined.push_back(pile.back());
        }
    }
    examined.insert(examined.end(), opened.rbegin(), opened.rend());
    examined.insert(examined.end(), deck.rbegin(), deck.rend());

    std::vector<CardSprite*> moved;
    // Cards back on the waste from the stock (a turn of the waste taken back) still carry the fan
    // slots of the draws made since; the waste is fanned again from its order. After a draw taken
    // back the waste is as it was before the draw, slots included.
    bool wasteRefilled = false;
    for (CardSprite* card : examined) {
        const int from = card->checkLastHistory(h);
        if (from < 0) {
            continue;
        }
        card->deleteHistroy(h);
        // A resumed record may carry an entry that names no pile; the card then stays.
        if (pileForLine(from) == nullptr) {
            continue;
        }
        wasteRefilled = wasteRefilled || (from == kOpenedLine && card->getLine() == kDeckLine);
        replaceCard(card, from, -1);
        moved.push_back(card);
        if (from == kOpenedLine) {
            card->flipfaceup(0);
        } else if (from == kDeckLine) {
            card->flipfacedown(0);
        }
    }
    if (draw3 && wasteRefilled) {
        for (CardSprite* card : restackWasteFan()) {
            if (std::find(moved.begin(), moved.end(), card) == moved.end()) {
                moved.push_back(card);
            }
        }
    }
    for (CardSprite* card : moved) {
        card->moveActionTo(getCardPos(card), 0);
    }
    fixLongline(true);
}
