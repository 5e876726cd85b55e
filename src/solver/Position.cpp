// The solver's position: building it, the table's move rules and automatic moves, and its hash.
#include "solver/Position.h"

#include "game/DealOrder.h"

#include <algorithm>
#include <bit>

namespace solver {

namespace {

constexpr std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Random keys for the hash: a card at each place of a pile or of the stock and waste.
struct HashKeys {
    std::array<std::array<std::uint64_t, 52>, Position::kPileCapacity> pile{};
    std::array<std::array<std::uint64_t, 52>, Position::kTalonCapacity> talon{};
    std::array<std::uint64_t, Position::kPileCapacity + 1> down{};
    std::array<std::uint64_t, Position::kTalonCapacity + 1> waste{};
    std::array<std::uint64_t, Position::kTalonCapacity + 1> talonSize{};
};

constexpr HashKeys makeKeys() {
    HashKeys keys;
    std::uint64_t state = 0x2545f4914f6cdd1dULL;
    auto next = [&state] {
        state += 0x9e3779b97f4a7c15ULL;
        return mix(state);
    };
    for (auto& row : keys.pile) {
        for (auto& key : row) {
            key = next();
        }
    }
    for (auto& row : keys.talon) {
        for (auto& key : row) {
            key = next();
        }
    }
    for (auto& key : keys.down) {
        key = next();
    }
    for (auto& key : keys.waste) {
        key = next();
    }
    for (auto& key : keys.talonSize) {
        key = next();
    }
    return keys;
}

constexpr HashKeys kKeys = makeKeys();

constexpr const char* kSuitLetters = "dchs";
constexpr const char* kValueLetters = "A23456789TJQK";

} // namespace

std::string cardText(Card card) {
    if (card >= 52) {
        return "--";
    }
    return {kSuitLetters[suitOf(card)], kValueLetters[valueOf(card) - 1]};
}

std::string moveText(const Move& move) {
    if (move.kind == Move::Kind::Stock) {
        return "stock";
    }
    return cardText(move.card) + " " + std::to_string(move.from) + ">" + std::to_string(move.to);
}

Position Position::fromDealIds(const std::array<int, 52>& ids, bool draw3) {
    Position position;
    position.draw3 = draw3;
    // Pile i takes i + 1 cards from the end of the list; the first 24 ids are the stock.
    std::size_t next = ids.size();
    for (int pile = 0; pile < kTableauCount; ++pile) {
        for (int n = 0; n <= pile; ++n) {
            const int id = ids[--next];
            position.addToPile(pile, makeCard(deal::suitOfId(id), deal::valueOfId(id)), n == pile);
        }
    }
    std::array<Card, kTalonCapacity> stock{};
    for (std::size_t k = 0; k < next; ++k) {
        const int id = ids[k];
        // ids[0] lies at the bottom, ids[23] on top.
        stock[next - 1 - k] = makeCard(deal::suitOfId(id), deal::valueOfId(id));
    }
    position.setTalon(nullptr, 0, stock.data(), static_cast<int>(next));
    position.autoMoves();
    return position;
}

Position Position::fromSeed(unsigned seed, bool draw3) {
    return fromDealIds(deal::idsForSeed(seed), draw3);
}

bool Position::addToPile(int pile, Card card, bool faceUp) {
    if (pile < 0 || pile >= kTableauCount || size[pile] >= kPileCapacity || card >= 52) {
        return false;
    }
    piles[pile][size[pile]] = card;
    size[pile] += 1;
    markPile(pile);
    if (!faceUp) {
        down[pile] += 1;
    }
    return true;
}

bool Position::setFoundation(int suit, int height) {
    if (suit < 0 || suit > 3 || height < 0 || height > 13) {
        return false;
    }
    home[suit] = static_cast<std::uint8_t>(height);
    return true;
}

bool Position::setTalon(const Card* waste, int wasteCount, const Card* stock, int stockCount) {
    if (wasteCount < 0 || stockCount < 0 || wasteCount + stockCount > kTalonCapacity) {
        return false;
    }
    // A byte that is no card would index past the card tables of `isSound` and the hash.
    auto isCard = [](Card card) { return card < 52; };
    if (!std::all_of(waste, waste + wasteCount, isCard) ||
        !std::all_of(stock, stock + stockCount, isCard)) {
        return false;
    }
    std::copy_n(waste, wasteCount, talon.begin());
    std::copy_n(stock, stockCount, talon.begin() + wasteCount);
    wasteSize = static_cast<std::uint8_t>(wasteCount);
    talonSize = static_cast<std::uint8_t>(wasteCount + stockCount);
    talonSet = 0;
    for (int i = 0; i < talonSize; ++i) {
        talonSet |= cardBit(talon[i]);
    }
    stale |= kStaleTalon;
    return true;
}

bool Position::isSound() const {
    std::array<int, 52> seen{};
    for (int s = 0; s < 4; ++s) {
        for (int v = 1; v <= home[s]; ++v) {
            seen[makeCard(s, v)] += 1;
        }
    }
    for (int p = 0; p < kTableauCount; ++p) {
        // The face-down cards lie under a face-up top card.
        if (size[p] > 0 && down[p] >= size[p]) {
            return false;
        }
        if (size[p] == 0 && down[p] != 0) {
            return false;
        }
        for (int i = 0; i < size[p]; ++i) {
            seen[piles[p][i]] += 1;
        }
    }
    for (int i = 0; i < talonSize; ++i) {
        seen[talon[i]] += 1;
    }
    return std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; });
}

bool Position::isWon() const {
    return home[0] == 13 && home[1] == 13 && home[2] == 13 && home[3] == 13;
}

int Position::faceDownTotal() const {
    int total = 0;
    for (int p = 0; p < kTableauCount; ++p) {
        total += down[p];
    }
    return total;
}

Card Position::takeWasteTop() {
    const Card card = talon[wasteSize - 1];
    std::copy(talon.begin() + wasteSize, talon.begin() + talonSize, talon.begin() + wasteSize - 1);
    wasteSize -= 1;
    talonSize -= 1;
    talonSet &= ~cardBit(card);
    stale |= kStaleTalon;
    return card;
}

void Position::turnUpTop(int pile) {
    if (size[pile] > 0 && down[pile] == size[pile]) {
        down[pile] -= 1;
        markPile(pile);
    }
}

void Position::autoMoves() {
    int idleDraws = 0;
    for (;;) {
        // Every candidate is judged before any of them moves, as the table does.
        std::array<int, kTableauCount + 1> from{};
        int count = 0;
        for (int p = 0; p < kTableauCount; ++p) {
            if (size[p] > 0 && isSafeHome(piles[p][size[p] - 1])) {
                from[count++] = p;
            }
        }
        if (!draw3 && wasteSize > 0 && isSafeHome(talon[wasteSize - 1])) {
            from[count++] = kWasteLine;
        }
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                Card card = kNoCard;
                if (from[i] == kWasteLine) {
                    card = takeWasteTop();
                } else {
                    const int p = from[i];
                    size[p] -= 1;
                    markPile(p);
                    card = piles[p][size[p]];
                    turnUpTop(p);
                }
                home[suitOf(card)] += 1;
            }
            idleDraws = 0;
            continue;
        }
        bool faceDownLeft = false;
        for (int p = 1; p < kTableauCount; ++p) {
            faceDownLeft = faceDownLeft || down[p] > 0;
        }
        if (draw3 || talonSize == 0 || faceDownLeft) {
            return;
        }
        if (idleDraws > 2 * (talonSize + 1)) {
            return;
        }
        bool drew = false;
        tapStock(drew);
        idleDraws += 1;
    }
}

bool Position::apply(const Move& move) {
    if (move.kind == Move::Kind::Stock) {
        bool drew = false;
        if (!tapStock(drew)) {
            return false;
        }
        // Turning the waste over is not followed by automatic moves.
        if (drew && autoMove) {
            autoMoves();
        }
        return true;
    }
    const Card card = move.card;
    if (card >= 52) {
        return false;
    }
    const int to = move.to;
    const bool toHome = to == kFirstFoundationLine + suitOf(card);
    const bool toPile = to >= 0 && to < kTableauCount;
    if (!toHome && !toPile) {
        return false;
    }
    if (move.from < kTableauCount) {
        const int p = move.from;
        int index = -1;
        for (int i = down[p]; i < size[p]; ++i) {
            if (piles[p][i] == card) {
                index = i;
            }
        }
        if (index < 0 || !canStartRun(p, index) || to == p) {
            return false;
        }
        if (toHome) {
            if (index != size[p] - 1 || !canPlaceHome(card)) {
                return false;
            }
            home[suitOf(card)] += 1;
        } else {
            if (!canPlaceOnPile(card, to)) {
                return false;
            }
            const int count = size[p] - index;
            if (size[to] + count > kPileCapacity) {
                return false;
            }
            std::copy_n(piles[p].begin() + index, count, piles[to].begin() + size[to]);
            size[to] = static_cast<std::uint8_t>(size[to] + count);
            markPile(to);
        }
        size[p] = static_cast<std::uint8_t>(index);
        markPile(p);
        turnUpTop(p);
    } else if (move.from == kWasteLine) {
        if (wasteTop() != card) {
            return false;
        }
        if (toHome ? !canPlaceHome(card) : !canPlaceOnPile(card, to)) {
            return false;
        }
        if (toPile && size[to] >= kPileCapacity) {
            return false;
        }
        takeWasteTop();
        if (toHome) {
            home[suitOf(card)] += 1;
        } else {
            piles[to][size[to]++] = card;
            markPile(to);
        }
    } else if (move.from >= kFirstFoundationLine && move.from < kFirstFoundationLine + 4) {
        const int s = move.from - kFirstFoundationLine;
        if (home[s] == 0 || makeCard(s, home[s]) != card || !toPile || !canPlaceOnPile(card, to) ||
            size[to] >= kPileCapacity) {
            return false;
        }
        home[s] -= 1;
        piles[to][size[to]++] = card;
        markPile(to);
    } else {
        return false;
    }
    if (autoMove) {
        autoMoves();
    }
    return true;
}

void Position::refreshStaleShares() const {
    // Each card's key depends on its place in its pile, so no chain of mixing runs through the
    // pile. A move changes one or two piles, so each pile's share is kept until its pile changes.
    for (unsigned rest = stale & ((1u << kTableauCount) - 1); rest != 0; rest &= rest - 1) {
        const int p = std::countr_zero(rest);
        std::uint64_t pileHash = kKeys.down[down[p]];
        std::uint64_t fixed = 0;
        const int last = std::min<int>(down[p], size[p] - 1);
        for (int i = 0; i <= last; ++i) {
            fixed |= cardBit(piles[p][i]);
        }
        for (int i = 0; i < size[p]; ++i) {
            pileHash ^= kKeys.pile[i][piles[p][i]];
        }
        pileHashes[p] = mix(pileHash);
        fixedSets[p] = fixed;
    }
    if ((stale & kStaleTalon) != 0) {
        std::uint64_t talonHash = kKeys.talonSize[talonSize];
        for (int i = 0; i < talonSize; ++i) {
            talonHash ^= kKeys.talon[i][talon[i]];
        }
        talonHashShare = talonHash;
    }
    stale = 0;
}

std::uint64_t Position::canonicalHash() const {
    // A sum of the piles' own hashes does not depend on their order.
    refreshShares();
    std::uint64_t hash = 0;
    for (const std::uint64_t pileHash : pileHashes) {
        hash += pileHash;
    }
    std::uint64_t talonHash = talonHashShare;
    // In draw-one every card of the stock and waste can be brought to the top at any time, in
    // the same order: where the pointer stands changes nothing of what can be played. In
    // draw-three taps alone lead from any waste to an empty one (through the turn-over) and from
    // the empty one to every waste of a multiple of three cards and to the whole talon drawn:
    // those wastes all reach each other and count as one.
    if (draw3) {
        const bool startOfPass = wasteSize % 3 == 0 || wasteSize == talonSize;
        talonHash ^= kKeys.waste[startOfPass ? 0 : wasteSize];
    }
    return hash ^ mix(talonHash);
}

std::string Position::text() const {
    std::string out;
    for (int p = 0; p < kTableauCount; ++p) {
        out += std::to_string(p) + ":";
        for (int i = 0; i < size[p]; ++i) {
            out += ' ';
            out += i < down[p] ? "#" + cardText(piles[p][i]) : cardText(piles[p][i]);
        }
        out += '\n';
    }
    out += "waste:";
    for (int i = 0; i < wasteSize; ++i) {
        out += ' ' + cardText(talon[i]);
    }
    out += "\nstock:";
    for (int i = wasteSize; i < talonSize; ++i) {
        out += ' ' + cardText(talon[i]);
    }
    out += "\nhome:";
    for (int s = 0; s < 4; ++s) {
        out += ' ' + std::to_string(home[s]);
    }
    out += '\n';
    return out;
}

} // namespace solver
