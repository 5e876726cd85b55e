#pragma once

// The pile numbers ("lines") that name the piles everywhere: a card's `line`, the cards'
// histories, the suspended-game record. The record and the histories store these values, so they
// never change. No pile has the number 7 or a number above 13.

#include <array>
#include <cstddef>

// The tableau piles, `lines` 0..6 from left to right.
constexpr int kFirstTableauLine = 0;
constexpr int kLastTableauLine = 6;
constexpr std::size_t kTableauCount = 7;
// The waste, `opened`.
constexpr int kOpenedLine = 8;
// The stock, `deck`.
constexpr int kDeckLine = 9;
// The foundations, `homecells` 10..13; foundation 10 + s takes suit s only.
constexpr int kFirstHomecellLine = 10;
constexpr int kLastHomecellLine = 13;
constexpr std::size_t kHomecellCount = 4;
// Stands in a card's history instead of a pile: the card was turned face up at that move.
constexpr int kTurnedUp = 14;

// Every number that names a pile: the tableau, the waste, the stock, the foundations.
constexpr std::array<int, 13> kAllLines = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};

constexpr bool isTableau(int line) {
    return line >= kFirstTableauLine && line <= kLastTableauLine;
}
constexpr bool isHomecell(int line) {
    return line >= kFirstHomecellLine && line <= kLastHomecellLine;
}
constexpr bool isPileLine(int line) {
    return isTableau(line) || line == kOpenedLine || line == kDeckLine || isHomecell(line);
}
// The foundation that takes `suit` (0..3).
constexpr int homecellFor(int suit) {
    return kFirstHomecellLine + suit;
}
// The place of foundation `line` among `homecells`: 0 for 10, ... 3 for 13.
constexpr std::size_t homecellIndex(int line) {
    return static_cast<std::size_t>(line - kFirstHomecellLine);
}
