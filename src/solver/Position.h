#pragma once

// A compact table position for the solver: the seven tableau piles with their face-down counts,
// the stock and the waste as one sequence with a pointer, and the four foundation heights. It
// knows every card, face down or not, and moves by exactly the table's rules, including the
// automatic moves the table makes after each move of the player. Plain values only: no engine,
// no allocation, cheap to copy.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace solver {

// A card: suit * 13 + value - 1 (suits 0 diamonds, 1 clubs, 2 hearts, 3 spades; red suits even).
using Card = std::uint8_t;
constexpr Card kNoCard = 0xff;

constexpr Card makeCard(int suit, int value) {
    return static_cast<Card>(suit * 13 + value - 1);
}
namespace detail {
// The search asks for suits, values and colours in its inner loop: tables, not divisions. Every
// byte has an entry, so that a card out of range reads no further than the table.
struct CardFacts {
    std::array<std::uint8_t, 256> suit{};
    std::array<std::uint8_t, 256> value{};
    std::array<std::uint8_t, 256> red{};
};
constexpr CardFacts makeCardFacts() {
    CardFacts facts;
    for (int card = 0; card < 256; ++card) {
        const auto index = static_cast<std::size_t>(card);
        facts.suit[index] = static_cast<std::uint8_t>(card / 13);
        facts.value[index] = static_cast<std::uint8_t>(card % 13 + 1);
        facts.red[index] = static_cast<std::uint8_t>(card / 13 % 2 == 0 ? 1 : 0);
    }
    return facts;
}
inline constexpr CardFacts kCardFacts = makeCardFacts();
} // namespace detail

constexpr int suitOf(Card card) {
    return detail::kCardFacts.suit[card];
}
constexpr int valueOf(Card card) {
    return detail::kCardFacts.value[card];
}
// Red suits are even and black suits odd.
constexpr bool differentColours(Card a, Card b) {
    return detail::kCardFacts.red[a] != detail::kCardFacts.red[b];
}

// A card as a bit of a set of cards; no bit for a byte that is no card.
constexpr std::uint64_t cardBit(Card card) {
    return card < 52 ? std::uint64_t{1} << card : 0;
}

// "h9", "sK", "dA": the card in a short text.
std::string cardText(Card card);

// Pile numbers as the table has them: 0..6 tableau, 8 waste, 9 stock, 10..13 foundations.
constexpr int kWasteLine = 8;
constexpr int kStockLine = 9;
constexpr int kFirstFoundationLine = 10;

// One move of the player, as the table takes it: a tap on the stock (draw, or turn the waste
// over), or `card` (with the cards on it) put from pile `from` onto pile `to`.
struct Move {
    enum class Kind : std::uint8_t { Stock, Place };
    Kind kind = Kind::Stock;
    Card card = kNoCard;
    std::uint8_t from = kStockLine;
    std::uint8_t to = kWasteLine;

    bool operator==(const Move&) const = default;
};
// "stock", or "h9 3>6".
std::string moveText(const Move& move);

class Position {
public:
    static constexpr int kTableauCount = 7;
    // Six face-down cards under a run from king to ace, with room to spare.
    static constexpr int kPileCapacity = 24;
    static constexpr int kTalonCapacity = 24;

    // The seed's deal as the table lays it out (ids as in game/DealOrder.h), after the automatic
    // moves that follow the deal.
    static Position fromDealIds(const std::array<int, 52>& ids, bool draw3);
    static Position fromSeed(unsigned seed, bool draw3);

    // Building a position pile by pile (the table adapter, tests). The stock is given from its
    // top card down, the waste and the tableau piles from the bottom up. Nothing is checked
    // until `isSound`.
    Position() = default;
    void setDraw3(bool value) { draw3 = value; }
    void setAutoMove(bool value) { autoMove = value; }
    bool addToPile(int pile, Card card, bool faceUp);
    bool setFoundation(int suit, int height);
    // The stock and the waste: `waste` bottom-up, `stock` from its top card down.
    bool setTalon(const Card* waste, int wasteCount, const Card* stock, int stockCount);
    // Every card exactly once, foundations without gaps, each pile face down then face up.
    bool isSound() const;

    bool isDraw3() const { return draw3; }
    bool isAutoMove() const { return autoMove; }
    bool isWon() const;
    int pileSize(int pile) const { return size[pile]; }
    int faceDownCount(int pile) const { return down[pile]; }
    Card pileCard(int pile, int index) const { return piles[pile][index]; }
    int foundationHeight(int suit) const { return home[suit]; }
    int stockCount() const { return talonSize - wasteSize; }
    int wasteCount() const { return wasteSize; }
    // The waste from its bottom up, then the stock from its top down: the order of the draws.
    Card talonCard(int index) const { return talon[index]; }
    Card wasteTop() const { return wasteSize > 0 ? talon[wasteSize - 1] : kNoCard; }
    int faceDownTotal() const;

    // The table's rules.
    // Only the colours are checked along the run: a face-up run was built by legal moves.
    bool canStartRun(int pile, int index) const {
        if (index < down[pile] || index >= size[pile]) {
            return false;
        }
        for (int i = index; i + 1 < size[pile]; ++i) {
            if (!differentColours(piles[pile][i], piles[pile][i + 1])) {
                return false;
            }
        }
        return true;
    }
    bool canPlaceOnPile(Card card, int pile) const {
        if (size[pile] == 0) {
            return valueOf(card) == 13;
        }
        const Card top = piles[pile][size[pile] - 1];
        return differentColours(top, card) && valueOf(top) - 1 == valueOf(card);
    }
    bool canPlaceHome(Card card) const { return home[suitOf(card)] + 1 == valueOf(card); }
    // The safe rule of the automatic moves. Inline: the automatic moves ask it of every pile's
    // top card after every move.
    bool isSafeHome(Card card) const {
        const int v = valueOf(card);
        const int h = home[suitOf(card)];
        if (v > h + 1) {
            return false;
        }
        if (v <= 2) {
            return true;
        }
        const bool red = suitOf(card) % 2 == 0;
        const int a = home[red ? 1 : 0];
        const int b = home[red ? 3 : 2];
        return std::min(a, b) >= v - 2 && std::max(a, b) >= v - 1;
    }

    // Makes `move` as the table does, automatic moves after it included; false (and nothing
    // changed) when the table would not take it.
    bool apply(const Move& move);
    // The automatic moves the table makes after a move of the player.
    void autoMoves();
    // A tap on the stock without the automatic moves after it: for a caller that knows they
    // would change nothing.
    bool tapStockQuietly() {
        bool drew = false;
        return tapStock(drew);
    }

    // Equal for positions that differ only in the order of the tableau piles (and, in draw-one,
    // only in how far the stock has been drawn).
    std::uint64_t canonicalHash() const;

    // As a bit a card: the cards of a pile that have only face-down cards under them (the
    // face-down ones and the lowest face-up one), kept with the hash's shares, and the cards of
    // the stock and waste.
    std::uint64_t fixedCards(int pile) const {
        refreshShares();
        return fixedSets[pile];
    }
    std::uint64_t talonCards() const { return talonSet; }

    // A text picture of the piles, one line each, for logs and failing tests.
    std::string text() const;

private:
    // Takes the waste's top card off; the stock keeps its order.
    Card takeWasteTop();
    void turnUpTop(int pile);
    // One tap on the stock; false when stock and waste are empty. `drew`: cards were drawn (not a
    // turn-over of the waste).
    bool tapStock(bool& drew) {
        if (wasteSize < talonSize) {
            wasteSize =
                static_cast<std::uint8_t>(std::min<int>(talonSize, wasteSize + (draw3 ? 3 : 1)));
            drew = true;
            return true;
        }
        drew = false;
        if (wasteSize == 0) {
            return false;
        }
        // Turned over, the waste's bottom card is the next one drawn: the order stays as it was.
        wasteSize = 0;
        return true;
    }

    std::array<std::array<Card, kPileCapacity>, kTableauCount> piles{};
    std::array<std::uint8_t, kTableauCount> size{};
    std::array<std::uint8_t, kTableauCount> down{};
    std::array<Card, kTalonCapacity> talon{};
    std::uint8_t talonSize = 0;
    std::uint8_t wasteSize = 0;
    std::array<std::uint8_t, 4> home{};
    bool draw3 = false;
    bool autoMove = true;
    // The hash's share of each pile (with the pile's fixed cards) and of the talon's cards, kept
    // until they change: a bit a pile in `stale`, and one for the talon.
    static constexpr std::uint8_t kStaleTalon = 0x80;
    void markPile(int pile) { stale |= static_cast<std::uint8_t>(1u << pile); }
    void refreshShares() const {
        if (stale != 0) {
            refreshStaleShares();
        }
    }
    void refreshStaleShares() const;
    mutable std::array<std::uint64_t, kTableauCount> pileHashes{};
    mutable std::array<std::uint64_t, kTableauCount> fixedSets{};
    mutable std::uint64_t talonHashShare = 0;
    std::uint64_t talonSet = 0;
    mutable std::uint8_t stale = 0xff;
};

} // namespace solver
