// The search: move generation with the stock folded in, ordering, the table of positions seen,
// and the depth-first loop within the budget.
#include "solver/Solver.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace solver {

namespace {

// Deeper than any sensible line of play; a search that gets there cannot call a deal unwinnable.
constexpr int kMaxDepth = 3000;
// Steps of all frames on the path; a path that needs more cannot call a deal unwinnable either.
constexpr std::uint32_t kStepPool = 1u << 16;
// The quick first search takes a quarter of the budget.
constexpr int kNarrowShare = 4;
// Then short searches of the whole move set, each trying the moves in a shaken order, on a
// fifteenth of the budget between them.
constexpr int kRestarts = 20;
constexpr int kRestartShare = 15 * kRestarts;
// How far a restart's shake can lift a move: less than the gap between most kinds of move.
constexpr std::uint32_t kShake = 250;
constexpr std::size_t kTableAlignment = std::size_t{2} << 20;
// Slots of the table of positions cleared together (512 bytes).
constexpr std::size_t kBlockSlots = 64;

// For each card, as a bit a card: the two cards it may be put on (the other colour, one value
// more), the two that may be put on it (one value less), and the lower cards of its suit.
struct CardLinks {
    std::array<std::uint64_t, 52> targets{};
    std::array<std::uint64_t, 52> takers{};
    std::array<std::uint64_t, 52> lower{};
};
constexpr CardLinks makeCardLinks() {
    CardLinks links;
    for (int card = 0; card < 52; ++card) {
        const int suit = card / 13;
        const int value = card % 13 + 1;
        const int other = suit % 2 == 0 ? 1 : 0;
        auto both = [other](int v) {
            return (std::uint64_t{1} << makeCard(other, v)) |
                   (std::uint64_t{1} << makeCard(other + 2, v));
        };
        const auto index = static_cast<std::size_t>(card);
        links.targets[index] = value < 13 ? both(value + 1) : 0;
        links.takers[index] = value > 1 ? both(value - 1) : 0;
        links.lower[index] = ((std::uint64_t{1} << (value - 1)) - 1) << (suit * 13);
    }
    return links;
}
constexpr CardLinks kCardLinks = makeCardLinks();
constexpr std::uint64_t kKings =
    (std::uint64_t{1} << makeCard(0, 13)) | (std::uint64_t{1} << makeCard(1, 13)) |
    (std::uint64_t{1} << makeCard(2, 13)) | (std::uint64_t{1} << makeCard(3, 13));

constexpr std::uint64_t kAllCards = (std::uint64_t{1} << 52) - 1;
// The cards, as bits, with both their targets in `cards` (kings, which have none, included):
// a card's targets are the two suits of the other colour one value up, so this works on the
// suits' 13-bit rows at once.
constexpr std::uint64_t allTargetsIn(std::uint64_t cards) {
    constexpr std::uint64_t kRow = (std::uint64_t{1} << 13) - 1;
    constexpr std::uint64_t kKing = std::uint64_t{1} << 12;
    const std::uint64_t reds = cards & (cards >> 26) & kRow;
    const std::uint64_t blacks = (cards >> 13) & (cards >> 39) & kRow;
    const std::uint64_t forRed = (blacks >> 1) | kKing;
    const std::uint64_t forBlack = (reds >> 1) | kKing;
    return forRed | (forBlack << 13) | (forRed << 26) | (forBlack << 39);
}
// The cards, as bits, with a card that could be put on them in `cards`: one of the two suits of
// the other colour, one value down.
constexpr std::uint64_t withTakerIn(std::uint64_t cards) {
    constexpr std::uint64_t kRow = (std::uint64_t{1} << 13) - 1;
    const std::uint64_t reds = (cards | (cards >> 26)) & kRow;
    const std::uint64_t blacks = ((cards >> 13) | (cards >> 39)) & kRow;
    const std::uint64_t forRed = (blacks << 1) & kRow;
    const std::uint64_t forBlack = (reds << 1) & kRow;
    return forRed | (forBlack << 13) | (forRed << 26) | (forBlack << 39);
}
// The cards, as bits, whose other card of the same colour and value is in `cards`.
constexpr std::uint64_t sameColourTwins(std::uint64_t cards) {
    return ((cards >> 26) | (cards << 26)) & kAllCards;
}
// The cards with a lower card of their suit in `cards`: the ones above the lowest of each row.
constexpr std::uint64_t aboveLowestOfSuit(std::uint64_t cards) {
    constexpr std::uint64_t kRow = (std::uint64_t{1} << 13) - 1;
    std::uint64_t above = 0;
    for (int suit = 0; suit < 4; ++suit) {
        const std::uint64_t row = (cards >> (13 * suit)) & kRow;
        const std::uint64_t lowest = row & (0 - row);
        above |= (~((lowest << 1) - 1) & kRow) << (13 * suit);
    }
    return above;
}

// A restart's lift of a move: a hash of the restart and the move, the same on every run.
constexpr std::uint32_t shaken(std::uint32_t restart, Card card, int from, int to) {
    std::uint32_t h = (card * 2654435761u) ^ (static_cast<std::uint32_t>(to) * 40503u) ^
                      (restart * 2246822519u) ^ (static_cast<std::uint32_t>(from) * 3266489917u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// Mixed into the hash of a position whose next step must use `card`: the position hashes are
// well mixed, so any key of its own for each card keeps the two apart.
constexpr std::uint64_t focusKey(Card card) {
    return (card + std::uint64_t{1}) * 0x9e3779b97f4a7c15ULL;
}

// The tableau pile with `card` on top, or -1.
int pileToppedBy(const Position& p, Card card) {
    for (int q = 0; q < Position::kTableauCount; ++q) {
        if (p.pileSize(q) > 0 && p.pileCard(q, p.pileSize(q) - 1) == card) {
            return q;
        }
    }
    return -1;
}

constexpr int kScoreHome = 1000;
constexpr int kScoreUncover = 600;
constexpr int kScoreFromWaste = 400;
constexpr int kScoreEmptyPile = 300;
constexpr int kScoreShuffle = 50;
constexpr int kScoreFromHome = 10;

} // namespace

const char* answerText(Answer answer) {
    switch (answer) {
    case Answer::Winnable:
        return "winnable";
    case Answer::Unwinnable:
        return "unwinnable";
    case Answer::Undecided:
        break;
    }
    return "undecided";
}

Solver::Solver(Budget budget)
    : budget(budget) {
    // Room for every state of the budget at a load of at most three quarters: 8 bytes a slot, so
    // about 11 bytes a state (the default budget takes 32 MB).
    const std::uint64_t wanted = std::max<std::uint64_t>(kBlockSlots, budget.maxStates / 3 * 4 + 4);
    seenSize = std::bit_ceil(wanted);
    // Aligned to large pages and asked to use them where the system has them: the slots are
    // read at random, and with small pages most reads would first miss the page tables.
    const std::size_t bytes = seenSize * sizeof(std::uint64_t);
    void* memory = std::aligned_alloc(kTableAlignment, (bytes + kTableAlignment - 1) /
                                                           kTableAlignment * kTableAlignment);
#if defined(__linux__)
    if (memory != nullptr && bytes >= kTableAlignment) {
        madvise(memory, bytes, MADV_HUGEPAGE);
    }
#endif
    if (memory == nullptr) {
        // Out of memory: a table of one block, so that every search ends undecided at once.
        seenSize = kBlockSlots;
        memory = std::aligned_alloc(64, kBlockSlots * sizeof(std::uint64_t));
    }
    seen.reset(static_cast<std::uint64_t*>(memory));
    std::memset(seen.get(), 0, seenSize * sizeof(std::uint64_t));
    seenMask = seenSize - 1;
    seenLimit = std::min<std::uint64_t>(budget.maxStates, seenSize / 4 * 3);
    usedBlocks.assign((seenSize / kBlockSlots + 63) / 64, 0);
    frames.resize(kMaxDepth);
    steps.resize(kStepPool);
    // A position is plain bytes (trivially copyable), so raw memory holds it once one is copied
    // in; the pages come zeroed and untouched from the system.
    static_assert(std::is_trivially_copyable_v<Position>);
    children.reset(static_cast<Position*>(std::malloc(kStepPool * sizeof(Position))));
    childCapacity = children != nullptr ? kStepPool : 0;
}

void Solver::FreeTable::operator()(void* table) const {
    std::free(table);
}

bool Solver::remember(std::uint64_t hash) {
    if (hash == 0) {
        hash = 1; // 0 marks an empty slot
    }
    if (seenCount >= seenLimit) {
        return false;
    }
    for (std::uint64_t slot = hash & seenMask;; slot = (slot + 1) & seenMask) {
        if (seen[slot] == hash) {
            return false;
        }
        if (seen[slot] == 0) {
            seen[slot] = hash;
            const std::uint64_t block = slot / kBlockSlots;
            usedBlocks[block / 64] |= std::uint64_t{1} << (block % 64);
            seenCount += 1;
            return true;
        }
    }
}

void Solver::forgetAll() {
    for (std::size_t word = 0; word < usedBlocks.size(); ++word) {
        for (std::uint64_t bits = usedBlocks[word]; bits != 0; bits &= bits - 1) {
            const std::size_t block = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            std::fill_n(seen.get() + block * kBlockSlots, kBlockSlots, 0);
        }
        usedBlocks[word] = 0;
    }
    seenCount = 0;
}

bool Solver::applyStep(Position& position, const Step& step) {
    // The move generator saw that these draws set off no automatic move, except the last draw of
    // a step of draws alone.
    const int quiet = step.to == kNoTarget ? step.draws - 1 : step.draws;
    for (int i = 0; i < quiet; ++i) {
        if (!position.tapStockQuietly()) {
            return false;
        }
    }
    if (step.to == kNoTarget) {
        return step.draws == 0 || position.apply(Move{});
    }
    return position.apply(Move{Move::Kind::Place, step.card, step.from, step.to});
}

bool Solver::isStuck(const Position& p) {
    // The fixed cards: the face-down ones and the lowest face-up card of each pile, which have
    // only face-down cards under them. A card that is not a king leaves its pile only for its
    // foundation, after every lower card of its suit, or for one of the two cards of the other
    // colour and one value more, which must then lie on top of a pile.
    //
    // A set S of fixed cards is stuck when none of its cards can go home (a lower card of its
    // suit is in S or under a card of S; or, for the lowest face-up card, the cards on it can
    // never all leave) and none has a target that can lie on top of a pile. A target cannot
    // while it is under a card of S, nor when it is off the table, no king, and could only be
    // put on targets that cannot either. Then none of S can move first: until one does, the
    // cards of S and those under them stay where they are, so the first to go would need a card
    // that cannot have gone home or a target that cannot be on top. Some card of S must move in
    // a won game, so no position from here is won. The largest such S is found by dropping
    // cards that could move until none can.
    auto bit = [](int card) { return std::uint64_t{1} << card; };
    std::uint64_t stuck = 0;
    // Each pile's fixed cards, and its lowest face-up card (kNoCard when it has none).
    std::array<std::uint64_t, Position::kTableauCount> fixedOf{};
    std::array<Card, Position::kTableauCount> baseOf{};
    std::uint64_t bases = 0;
    for (int pile = 0; pile < Position::kTableauCount; ++pile) {
        const std::uint64_t fixed = p.fixedCards(pile);
        stuck |= fixed & ~kKings;
        fixedOf[static_cast<std::size_t>(pile)] = fixed;
        baseOf[static_cast<std::size_t>(pile)] = kNoCard;
        if (p.faceDownCount(pile) < p.pileSize(pile)) {
            const Card base = p.pileCard(pile, p.faceDownCount(pile));
            baseOf[static_cast<std::size_t>(pile)] = base;
            bases |= bit(base);
        }
    }
    // Every card is in one place: off the table means in the stock, the waste or at home.
    std::uint64_t offTable = p.talonCards();
    for (int suit = 0; suit < 4; ++suit) {
        offTable |= ((std::uint64_t{1} << p.foundationHeight(suit)) - 1) << (13 * suit);
    }
    offTable &= ~kKings;
    while (stuck != 0) {
        // The cards under a card of S, pile by pile: under the highest one of S.
        std::uint64_t covered = 0;
        for (int pile = 0; pile < Position::kTableauCount; ++pile) {
            const std::uint64_t fixed = fixedOf[static_cast<std::size_t>(pile)];
            if ((fixed & stuck) == 0) {
                continue;
            }
            std::uint64_t atOrAbove = 0;
            for (int index = std::min(p.faceDownCount(pile), p.pileSize(pile) - 1); index >= 0;
                 --index) {
                const Card card = p.pileCard(pile, index);
                atOrAbove |= bit(card);
                if ((stuck & bit(card)) != 0) {
                    break;
                }
            }
            covered |= fixed & ~atOrAbove;
        }
        // Cards that can never lie on top of a pile while S stands: the covered ones, and the
        // ones off the table (stock, waste, home) that are no king and could only be put on
        // cards of that kind. Each round settles one more value at least, from the top down.
        std::uint64_t dead = covered;
        std::uint64_t targetsDead = allTargetsIn(dead);
        for (;;) {
            const std::uint64_t more = offTable & ~dead & targetsDead;
            if (more == 0) {
                break;
            }
            dead |= more;
            targetsDead = allTargetsIn(dead);
        }
        const std::uint64_t homeBlocked = aboveLowestOfSuit(stuck | covered);
        // A card of S is free when it could go home or has a target that could lie on top.
        std::uint64_t free = stuck & ~(homeBlocked & targetsDead);
        for (std::uint64_t rest = free & bases & targetsDead; rest != 0; rest &= rest - 1) {
            // The lowest face-up card goes home only once the cards on it have all left: each
            // goes onto its other place (with those above it), or home once those above it
            // have left.
            const auto card = static_cast<Card>(std::countr_zero(rest));
            int pile = 0;
            while (baseOf[static_cast<std::size_t>(pile)] != card) {
                ++pile;
            }
            const int index = p.faceDownCount(pile);
            // From the top down: can the cards from the i-th up all leave?
            bool clears = true;
            for (int i = p.pileSize(pile) - 1; i > index; --i) {
                const Card above = p.pileCard(pile, i);
                const bool otherPlace =
                    (kCardLinks.targets[above] & ~bit(p.pileCard(pile, i - 1)) & ~dead) != 0;
                clears = otherPlace || (clears && (homeBlocked & bit(above)) == 0);
            }
            if (!clears) {
                free &= ~bit(card);
            }
        }
        if (free == 0) {
            return true;
        }
        stuck &= ~free;
    }
    return false;
}

// The moves left out, and why no win is lost by leaving them out. An unwinnable answer rests on
// these; a rule that only orders the moves would not need one.
//  - Empty piles are alike (the hash ignores the order of the piles): a king goes only to the
//    first of them, and a whole pile never goes to an empty one (the same position again).
//  - The stock and waste: every card that taps can bring to the waste's top is a move of its own,
//    with the taps as its cost, each card once. The talon only ever loses cards and keeps the
//    order of the rest, so the same card on top means the same waste and stock, however many
//    taps it took. In draw-one a drawn card that the table sends home ends the list: every later
//    card is reached through that position, which is a step of its own.
//  - In draw-one a card of the stock or waste can be had at any later time in the same way. Put
//    on the tableau, it only covers the card under it until a card is put on it (or it moves on,
//    which it could do from the waste as well): a line that puts it down early can put it down
//    just before that. So it goes down only when a card that gains by moving, or another card
//    that connects to one, could then go on it. The same holds for a card back from a foundation;
//    and a card under it there connects too, once the ones above it have come back, so a card at
//    home is also worth taking back when a lower card of its suit is.
//  - A run moved within the tableau that turns no card up and empties no pile changes only what
//    lies on the card it leaves: it goes only when that card can then go home or take a card
//    that gains (chains of such moves counted). Emptying a pile is worth it only for a king that
//    is not at the bottom of a pile already.
//  - A position where a set of fixed cards wait on each other is not won from (`isStuck`).
// The delays above assume that the table's automatic moves do not tell the early and the late
// line apart (a card left uncovered for longer could be sent home in between).
bool Solver::generate(Frame& frame, std::uint32_t first) {
    const Position& p = *frame.position;
    frame.first = first;
    frame.count = 0;
    frame.next = 0;
    if (isStuck(p)) {
        return true;
    }
    bool roomy = true;
    // The pile whose top card the step that led here put down for the next step to use.
    const int focusPile = frame.focus != kNoCard ? pileToppedBy(p, frame.focus) : -1;
    auto add = [&](int draws, Card card, int from, int to, int score, Card focus = kNoCard) {
        if (narrow && score <= kScoreShuffle) {
            return;
        }
        if (focusPile >= 0 && from != focusPile && to != focusPile) {
            return;
        }
        if (shake != 0) {
            score += static_cast<int>(shaken(shake, card, from, to) % kShake);
        }
        if (first + frame.count >= kStepPool) {
            roomy = false;
            return;
        }
        steps[first + frame.count++] = Step{0,
                                            static_cast<std::uint8_t>(draws),
                                            card,
                                            static_cast<std::uint8_t>(from),
                                            static_cast<std::uint8_t>(to),
                                            static_cast<std::int16_t>(score),
                                            focus};
    };
    // Empty piles are alike: a king goes only to the first of them.
    int firstEmpty = -1;
    for (int q = Position::kTableauCount - 1; q >= 0; --q) {
        if (p.pileSize(q) == 0) {
            firstEmpty = q;
        }
    }
    auto fits = [&](Card card, int q) {
        return (p.pileSize(q) > 0 || q == firstEmpty) && p.canPlaceOnPile(card, q);
    };
    // Most cards fit nowhere: a look at the piles' top cards says so before any pile is tried.
    std::uint64_t tops = 0;
    for (int q = 0; q < Position::kTableauCount; ++q) {
        if (p.pileSize(q) > 0) {
            tops |= std::uint64_t{1} << p.pileCard(q, p.pileSize(q) - 1);
        }
    }
    auto mayFit = [&](Card card) {
        return (kCardLinks.targets[card] & tops) != 0 || (valueOf(card) == 13 && firstEmpty >= 0);
    };

    // Cards that could be put onto the tableau now: run bases, cards the stock can bring to the
    // waste's top, foundation tops.
    std::uint64_t movable = 0;
    // Of those, the ones whose move onto the tableau gains something by itself: cards from the
    // stock and waste, and run bases that leave something better behind.
    std::uint64_t productive = 0;
    auto bit = [](Card card) { return std::uint64_t{1} << card; };

    // The stock and waste: every card that taps on the stock bring to the waste's top, with the
    // taps it takes, each card once (the same card on top means the same waste and stock).
    std::array<Card, Position::kTalonCapacity> wasteCards{};
    std::array<std::uint8_t, Position::kTalonCapacity> wasteDraws{};
    int wasteCardCount = 0;
    const int talon = p.stockCount() + p.wasteCount();
    if (talon > 0) {
        const int perDraw = p.isDraw3() ? 3 : 1;
        const int maxDraws =
            (p.stockCount() + perDraw - 1) / perDraw + 1 + (talon + perDraw - 1) / perDraw;
        bool faceDownLeft = false;
        for (int pile = 1; pile < Position::kTableauCount; ++pile) {
            faceDownLeft = faceDownLeft || p.faceDownCount(pile) > 0;
        }
        // Positions here have had their automatic moves. After a draw only the waste's new top
        // card can go home (in draw-one), unless the table then draws by itself (no face-down
        // card left); that case goes through the full rules.
        const bool autoHomeFromWaste = p.isAutoMove() && !p.isDraw3();
        if (autoHomeFromWaste && !faceDownLeft) {
            add(1, kNoCard, kStockLine, kNoTarget, kScoreHome);
        } else {
            int waste = p.wasteCount();
            for (int draws = 0; draws <= maxDraws; ++draws) {
                if (draws > 0) {
                    bool drew = false;
                    if (waste < talon) {
                        waste = std::min(talon, waste + perDraw);
                        drew = true;
                    } else if (waste > 0) {
                        waste = 0;
                    } else {
                        break;
                    }
                    if (drew && autoHomeFromWaste && p.isSafeHome(p.talonCard(waste - 1))) {
                        add(draws, kNoCard, kStockLine, kNoTarget, kScoreHome);
                        break;
                    }
                }
                if (waste == 0) {
                    continue;
                }
                const Card card = p.talonCard(waste - 1);
                if ((movable & bit(card)) != 0) {
                    continue;
                }
                movable |= bit(card);
                if (p.canPlaceHome(card)) {
                    add(draws, card, kWasteLine, kFirstFoundationLine + suitOf(card),
                        kScoreHome - draws);
                }
                // In draw-one a card of the stock can be had at any time: it goes onto the
                // tableau only when some card could then be put on it.
                wasteCards[wasteCardCount] = card;
                wasteDraws[wasteCardCount] = static_cast<std::uint8_t>(draws);
                ++wasteCardCount;
            }
        }
    }

    std::array<int, Position::kTableauCount> runStart{};
    std::uint64_t runCards = 0;
    // Run cards above another face-up card. The card under one of them takes it and the other
    // card of its colour and value; a position built by hand may break that rule, and those
    // cards keep the card under them.
    std::uint64_t midRun = 0;
    std::uint64_t oddRun = 0;
    std::array<Card, 52> underOf{};
    for (int pile = 0; pile < Position::kTableauCount; ++pile) {
        const int size = p.pileSize(pile);
        int start = size - 1;
        // Face-up cards were stacked by the rules: only the colours tell where the run starts.
        while (start > p.faceDownCount(pile) &&
               differentColours(p.pileCard(pile, start - 1), p.pileCard(pile, start))) {
            --start;
        }
        runStart[static_cast<std::size_t>(pile)] = std::max(start, 0);
        for (int index = std::max(start, 0); index < size; ++index) {
            const Card card = p.pileCard(pile, index);
            movable |= bit(card);
            runCards |= bit(card);
            // Moving it would turn a card up, empty the pile, or let the card under it go home.
            if (index == p.faceDownCount(pile) ||
                (index > p.faceDownCount(pile) && p.canPlaceHome(p.pileCard(pile, index - 1)))) {
                productive |= bit(card);
            } else if (index > p.faceDownCount(pile)) {
                const Card under = p.pileCard(pile, index - 1);
                if (valueOf(under) == valueOf(card) + 1) {
                    midRun |= bit(card);
                } else {
                    oddRun |= bit(card);
                    underOf[card] = under;
                }
            }
        }
    }
    for (int suit = 0; suit < 4; ++suit) {
        if (p.foundationHeight(suit) > 0) {
            movable |= bit(makeCard(suit, p.foundationHeight(suit)));
        }
    }
    // The cards that could be put on `base`: the two of one value less and the other colour.
    auto takersOf = [](Card base) { return kCardLinks.takers[base]; };

    // A king that is not at the bottom of its pile already.
    std::uint64_t bottoms = 0;
    for (int pile = 0; pile < Position::kTableauCount; ++pile) {
        if (p.pileSize(pile) > 0) {
            bottoms |= bit(p.pileCard(pile, 0));
        }
    }
    const bool kingWantsRoom = (movable & kKings & ~bottoms) != 0;

    // Cards from the stock and waste and foundation tops only connect: put on the tableau they
    // gain something only when a card that gains by moving (or another such connector) can then
    // go on them. In draw-three, taking a card out of the stock changes which cards come up: a
    // gain in itself.
    // Every card at home can come back once the cards above it have: they all connect.
    std::uint64_t homeCards = 0;
    for (int suit = 0; suit < 4; ++suit) {
        homeCards |= ((std::uint64_t{1} << p.foundationHeight(suit)) - 1) << (suit * 13);
    }
    const std::uint64_t connectors = (movable & ~runCards) | homeCards;
    std::uint64_t gain = productive & runCards;
    if (p.isDraw3()) {
        for (int i = 0; i < wasteCardCount; ++i) {
            gain |= bit(wasteCards[static_cast<std::size_t>(i)]);
        }
    }
    // A run moved off the middle of another run gains something when the card it uncovers can
    // then take a card that gains: so chains of such moves count, up to a fixed point.
    std::uint64_t useful = 0;
    for (;;) {
        const std::uint64_t more = connectors & ~useful & withTakerIn(gain | useful);
        std::uint64_t moreGain = midRun & ~gain & sameColourTwins(gain | useful);
        for (std::uint64_t rest = oddRun & ~gain; rest != 0; rest &= rest - 1) {
            const auto card = static_cast<Card>(std::countr_zero(rest));
            if ((takersOf(underOf[card]) & (gain | useful) & ~bit(card)) != 0) {
                moreGain |= bit(card);
            }
        }
        // A card at home is worth taking back when a lower card of its suit is: all those above
        // the lowest such one.
        const std::uint64_t reached = useful | more;
        const std::uint64_t homeMore =
            homeCards & aboveLowestOfSuit(reached & homeCards) & ~reached;
        if ((more | homeMore) == 0 && moreGain == 0) {
            break;
        }
        useful |= more | homeMore;
        gain |= moreGain;
    }

    for (int i = 0; i < wasteCardCount; ++i) {
        const Card card = wasteCards[static_cast<std::size_t>(i)];
        if (!p.isDraw3() && (useful & bit(card)) == 0) {
            continue;
        }
        if (!mayFit(card)) {
            continue;
        }
        const int draws = wasteDraws[static_cast<std::size_t>(i)];
        for (int q = 0; q < Position::kTableauCount; ++q) {
            if (fits(card, q)) {
                // The quick search counts only its wins, so it may leave lines out: it puts a
                // stock card down only for the next step to use. In draw-one a line that puts it
                // down earlier could as well take it from the stock just before that use; in
                // draw-three the lines left out (a card taken out only to change which cards
                // come up) are for the whole search.
                add(draws, card, kWasteLine, q, kScoreFromWaste - draws, narrow ? card : kNoCard);
            }
        }
    }

    // Tableau runs and cards.
    for (int pile = 0; pile < Position::kTableauCount; ++pile) {
        const int size = p.pileSize(pile);
        const int down = p.faceDownCount(pile);
        if (size == 0) {
            continue;
        }
        const Card top = p.pileCard(pile, size - 1);
        if (p.canPlaceHome(top)) {
            add(0, top, pile, kFirstFoundationLine + suitOf(top),
                kScoreHome + (size - 1 == down ? down : 0));
        }
        for (int index = runStart[static_cast<std::size_t>(pile)]; index < size; ++index) {
            const Card card = p.pileCard(pile, index);
            if (!mayFit(card)) {
                continue;
            }
            int score = kScoreShuffle;
            if (index == down && down > 0) {
                score = kScoreUncover + down;
            } else if (index == 0) {
                // Emptying a pile is worth it only for a king that could then go there.
                if (!kingWantsRoom) {
                    continue;
                }
                score = kScoreEmptyPile;
            } else {
                // Part of a run: worth it only for the card it uncovers, which can then go home
                // or take another card.
                const Card under = p.pileCard(pile, index - 1);
                if (!p.canPlaceHome(under) &&
                    ((gain | useful) & takersOf(under) & ~bit(card)) == 0) {
                    continue;
                }
            }
            for (int q = 0; q < Position::kTableauCount; ++q) {
                if (q == pile || !fits(card, q)) {
                    continue;
                }
                // A whole pile onto an empty one changes nothing.
                if (p.pileSize(q) == 0 && index == 0) {
                    continue;
                }
                add(0, card, pile, q, score);
            }
        }
    }

    // Cards back from the foundations, only where they can take another card.
    for (int suit = 0; suit < 4; ++suit) {
        const int height = p.foundationHeight(suit);
        if (height == 0) {
            continue;
        }
        const Card card = makeCard(suit, height);
        if ((useful & bit(card)) == 0 || !mayFit(card)) {
            continue;
        }
        for (int q = 0; q < Position::kTableauCount; ++q) {
            if (fits(card, q)) {
                add(0, card, kFirstFoundationLine + suit, q, kScoreFromHome);
            }
        }
    }

    // Best first, the piles' order kept among equals: an insertion sort, which allocates nothing
    // and is quick on these short lists.
    Step* const begin = steps.data() + first;
    for (std::uint32_t i = 1; i < frame.count; ++i) {
        const Step step = begin[i];
        std::uint32_t j = i;
        for (; j > 0 && begin[j - 1].score < step.score; --j) {
            begin[j] = begin[j - 1];
        }
        begin[j] = step;
    }
    // Where each step leads: a step the table refuses is dropped, a win goes first, and the
    // table's slot of each new position is fetched while the others are worked out, so that
    // most positions seen before are known without a wait for memory (and without being made
    // again).
    // The children start from this position's hash shares, so each works out only its own
    // changed piles.
    p.canonicalHash();
    std::uint32_t kept = 0;
    Position spare;
    for (std::uint32_t i = 0; i < frame.count; ++i) {
        Step step = begin[i];
        // A win is taken at once, so a step moved back behind one is never made.
        Position& next = first + kept < childCapacity ? children[first + kept] : spare;
        next = p;
        if (!applyStep(next, step)) {
            continue;
        }
        if (next.isWon()) {
            step.hash = 0;
            std::copy_backward(begin, begin + kept, begin + kept + 1);
            begin[0] = step;
            ++kept;
            continue;
        }
        std::uint64_t hash = next.canonicalHash();
        if (step.focus != kNoCard) {
            // The automatic moves may have taken the card on; else a position that must use it
            // is not the same as the position itself.
            if (pileToppedBy(next, step.focus) >= 0) {
                hash ^= focusKey(step.focus);
            } else {
                step.focus = kNoCard;
            }
        }
        step.hash = std::max<std::uint64_t>(1, hash);
        __builtin_prefetch(&seen[step.hash & seenMask]);
        begin[kept++] = step;
    }
    frame.count = kept;
    return roomy;
}

Answer Solver::search(const Position& start, std::uint64_t stateLimit,
                      std::chrono::steady_clock::time_point deadline, std::vector<Move>& moves) {
    forgetAll();
    remember(start.canonicalHash());
    frames[0].own = start;
    frames[0].position = &frames[0].own;
    frames[0].focus = kNoCard;
    bool complete = generate(frames[0], 0);
    int depth = 0;
    while (depth >= 0) {
        Frame& frame = frames[static_cast<std::size_t>(depth)];
        if (frame.next == frame.count) {
            --depth;
            continue;
        }
        const Step step = steps[frame.first + frame.next++];
        if (depth + 1 >= kMaxDepth) {
            complete = false;
            continue;
        }
        if (step.hash == 0) {
            // The whole list at once: a search makes one allocation, for its answer.
            std::size_t total = moves.size();
            for (int d = 0; d <= depth; ++d) {
                const Frame& f = frames[static_cast<std::size_t>(d)];
                const Step& s = steps[f.first + f.next - 1];
                total += s.draws + (s.to != kNoTarget ? 1u : 0u);
            }
            moves.reserve(total);
            for (int d = 0; d <= depth; ++d) {
                const Frame& f = frames[static_cast<std::size_t>(d)];
                const Step& s = steps[f.first + f.next - 1];
                moves.insert(moves.end(), s.draws, Move{});
                if (s.to != kNoTarget) {
                    moves.push_back(Move{Move::Kind::Place, s.card, s.from, s.to});
                }
            }
            return Answer::Winnable;
        }
        if (seenCount >= stateLimit) {
            return Answer::Undecided;
        }
        if (!remember(step.hash)) {
            continue;
        }
        if ((seenCount & 4095) == 0 && std::chrono::steady_clock::now() >= deadline) {
            return Answer::Undecided;
        }
        Frame& child = frames[static_cast<std::size_t>(depth) + 1];
        child.focus = step.focus;
        const std::uint32_t made = frame.first + frame.next - 1;
        if (made < childCapacity) {
            child.position = &children[made];
        } else {
            child.own = *frame.position;
            applyStep(child.own, step);
            child.position = &child.own;
        }
        complete = generate(child, frame.first + frame.count) && complete;
        ++depth;
    }
    return complete ? Answer::Unwinnable : Answer::Undecided;
}

Result Solver::solve(const Position& start) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    Result result;
    auto finish = [&](Answer answer) {
        result.answer = answer;
        result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
        return std::move(result);
    };
    if (!start.isSound()) {
        return finish(Answer::Undecided);
    }
    if (start.isWon()) {
        return finish(Answer::Winnable);
    }
    if (isStuck(start)) {
        return finish(Answer::Unwinnable);
    }
    // First a quick look for a win among the moves that gain something by themselves, on a
    // share of the budget: it finds most wins long before the whole search would. Only a win
    // counts from it; the whole search then starts afresh.
    narrow = true;
    const Answer quick = search(start, seenLimit / kNarrowShare,
                                began + budget.maxTime / kNarrowShare, result.moves);
    narrow = false;
    result.states += seenCount;
    if (quick == Answer::Winnable) {
        return finish(quick);
    }
    // A search of this kind has a long tail: a few early choices that lead nowhere can cost
    // millions of positions before the search tries anything else. Short searches, each with the
    // moves in another order, find most of the wins the quick one missed. Only a win counts.
    const std::uint64_t restartStates = seenLimit / kRestartShare;
    for (std::uint32_t restart = 1; restartStates > 0 && restart <= kRestarts; ++restart) {
        shake = restart;
        const Answer shaken =
            search(start, restartStates, began + budget.maxTime / 2, result.moves);
        shake = 0;
        result.states += seenCount;
        if (shaken == Answer::Winnable) {
            return finish(shaken);
        }
    }
    const Answer answer = search(start, seenLimit - std::min(seenLimit, result.states),
                                 began + budget.maxTime, result.moves);
    result.states += seenCount;
    return finish(answer);
}

} // namespace solver
