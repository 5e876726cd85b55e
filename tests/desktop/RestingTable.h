#pragma once
// Whether a table is whole and still: all 52 cards in its piles, none moving, each a child of the
// table at the place the layout gives it.

#include "game/GameScene.h"

#include <cmath>
#include <vector>

namespace desktop_testing {

inline bool everyCardRestsInPlace(GameScene& table) {
    if (!table.isAtRest() || !table.getMovingCards().empty()) {
        return false;
    }
    std::vector<CardSprite*> cards;
    auto collect = [&cards](const CardList& pile) {
        for (const auto& card : pile) {
            cards.push_back(card.get());
        }
    };
    for (const CardList& pile : table.getLines()) {
        collect(pile);
    }
    for (const CardList& pile : table.getHomecells()) {
        collect(pile);
    }
    collect(table.getDeck());
    collect(table.getOpened());
    for (CardSprite* card : cards) {
        const engine::Vec2 place = table.getCardPos(card);
        if (card->getParent() != &table || std::abs(card->getPositionX() - place.x) > 0.01f ||
            std::abs(card->getPositionY() - place.y) > 0.01f) {
            return false;
        }
    }
    return cards.size() == 52;
}

} // namespace desktop_testing
