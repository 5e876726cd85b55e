// Reading the table's piles into a solver position.
#include "game/TablePosition.h"

#include "game/GameScene.h"

#include <vector>

namespace game {

namespace {

solver::Card cardOf(const CardSprite* card) {
    const int suit = static_cast<int>(card->getSuit());
    if (suit < 0 || suit > 3 || card->getVal() < 1 || card->getVal() > 13) {
        return solver::kNoCard;
    }
    return solver::makeCard(suit, card->getVal());
}

} // namespace

solver::Position tablePosition(const GameScene& table) {
    solver::Position position;
    position.setDraw3(table.isDraw3());
    position.setAutoMove(table.isAutoMove());
    for (int line = kFirstTableauLine; line <= kLastTableauLine; ++line) {
        for (const auto& card : table.getLines()[static_cast<std::size_t>(line)]) {
            // `side` is true for a face-down card.
            position.addToPile(line, cardOf(card), !card->getSide());
        }
    }
    for (std::size_t s = 0; s < kHomecellCount; ++s) {
        position.setFoundation(static_cast<int>(s),
                               static_cast<int>(table.getHomecells()[s].size()));
    }
    std::vector<solver::Card> waste;
    for (const auto& card : table.getOpened()) {
        waste.push_back(cardOf(card));
    }
    // The stock from its top card (the last of the list) down.
    std::vector<solver::Card> stock;
    for (auto it = table.getDeck().rbegin(); it != table.getDeck().rend(); ++it) {
        stock.push_back(cardOf(*it));
    }
    position.setTalon(waste.data(), static_cast<int>(waste.size()), stock.data(),
                      static_cast<int>(stock.size()));
    return position;
}

} // namespace game
