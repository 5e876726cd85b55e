// The search: move generation with the stock folded in, ordering, the table of positions seen,
// and the depth-first loop within the budget.
#include "solver/Solver.h"

#include <algorithm>
#include <bit>

namespace solver {

namespace {

// Deeper than any sensible line of play; a search that gets there cannot call a deal unwinnable.
constexpr int kMaxDepth = 3000;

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
    // Room for every state of the budget at a load of at most a half.
    const std::uint64_t wanted = std::max<std::uint64_t>(1024, budget.maxStates * 2);
    seen.assign(std::bit_ceil(wanted), 0);
    seenMask = seen.size() - 1;
    seenSlots.assign(budget.maxStates, 0);
    frames.resize(kMaxDepth);
}

bool Solver::remember(std::uint64_t hash) {
    if (hash == 0) {
        hash = 1; // 0 marks an empty slot
    }
    if (seenCount >= budget.maxStates) {
        return false;
    }
    for (std::uint64_t slot = hash & seenMask;; slot = (slot + 1) & seenMask) {
        if (seen[slot] == hash) {
            return false;
        }
        if (seen[slot] == 0) {
            seen[slot] = hash;
            seenSlots[seenCount] = static_cast<std::uint32_t>(slot);
            seenCount += 1;
            return true;
        }
    }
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

bool Solver::generate(Frame& frame) const {
    const Position& p = frame.position;
    frame.count = 0;
    frame.next = 0;
    bool roomy = true;
    auto add = [&](int draws, Card card, int from, int to, int score) {
        if (frame.count == kMaxSteps) {
            roomy = false;
            return;
        }
        frame.steps[static_cast<std::size_t>(frame.count++)] =
            Step{static_cast<std::uint8_t>(draws), card, static_cast<std::uint8_t>(from),
                 static_cast<std::uint8_t>(to), static_cast<std::int16_t>(score)};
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
    for (int pile = 0; pile < Position::kTableauCount; ++pile) {
        const int size = p.pileSize(pile);
        int start = size - 1;
        while (start > p.faceDownCount(pile) && p.canStartRun(pile, start - 1)) {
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
            }
        }
    }
    for (int suit = 0; suit < 4; ++suit) {
        if (p.foundationHeight(suit) > 0) {
            movable |= bit(makeCard(suit, p.foundationHeight(suit)));
        }
    }
    // Whether some card other than `except` could be put on `base`: the two cards of one value
    // less and the other colour.
    auto takersOf = [&](Card base) {
        const int value = valueOf(base);
        if (value == 1) {
            return std::uint64_t{0};
        }
        const int other = suitOf(base) % 2 == 0 ? 1 : 0;
        return bit(makeCard(other, value - 1)) | bit(makeCard(other + 2, value - 1));
    };

    // A king that is not at the bottom of its pile already.
    bool kingWantsRoom = false;
    for (int suit = 0; suit < 4; ++suit) {
        const Card king = makeCard(suit, 13);
        if ((movable & bit(king)) == 0) {
            continue;
        }
        bool atBottom = false;
        for (int pile = 0; pile < Position::kTableauCount; ++pile) {
            atBottom = atBottom || (p.pileSize(pile) > 0 && p.pileCard(pile, 0) == king);
        }
        kingWantsRoom = kingWantsRoom || !atBottom;
    }

    // Cards from the stock and waste and foundation tops only connect: put on the tableau they
    // gain something only when a card that gains by moving (or another such connector) can then
    // go on them. In draw-three, taking a card out of the stock changes which cards come up: a
    // gain in itself.
    const std::uint64_t connectors = movable & ~runCards;
    std::uint64_t gain = productive & runCards;
    if (p.isDraw3()) {
        for (int i = 0; i < wasteCardCount; ++i) {
            gain |= bit(wasteCards[static_cast<std::size_t>(i)]);
        }
    }
    std::uint64_t useful = 0;
    for (;;) {
        std::uint64_t more = 0;
        for (std::uint64_t rest = connectors & ~useful; rest != 0; rest &= rest - 1) {
            const auto card = static_cast<Card>(std::countr_zero(rest));
            if ((takersOf(card) & (gain | useful)) != 0) {
                more |= bit(card);
            }
        }
        if (more == 0) {
            break;
        }
        useful |= more;
    }

    for (int i = 0; i < wasteCardCount; ++i) {
        const Card card = wasteCards[static_cast<std::size_t>(i)];
        if (!p.isDraw3() && (useful & bit(card)) == 0) {
            continue;
        }
        const int draws = wasteDraws[static_cast<std::size_t>(i)];
        for (int q = 0; q < Position::kTableauCount; ++q) {
            if (fits(card, q)) {
                add(draws, card, kWasteLine, q, kScoreFromWaste - draws);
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
        if ((useful & bit(card)) == 0) {
            continue;
        }
        for (int q = 0; q < Position::kTableauCount; ++q) {
            if (fits(card, q)) {
                add(0, card, kFirstFoundationLine + suit, q, kScoreFromHome);
            }
        }
    }

    // Best first; a stable sort keeps the piles' order among equals.
    std::stable_sort(frame.steps.begin(), frame.steps.begin() + frame.count,
                     [](const Step& a, const Step& b) { return a.score > b.score; });
    return roomy;
}

Result Solver::solve(const Position& start) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    const Clock::time_point deadline = began + budget.maxTime;
    // Only the slots the last search filled are cleared: a small search stays cheap.
    for (std::uint64_t i = 0; i < seenCount; ++i) {
        seen[seenSlots[i]] = 0;
    }
    seenCount = 0;

    Result result;
    auto finish = [&](Answer answer) {
        result.answer = answer;
        result.states = seenCount;
        result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
        return result;
    };
    if (!start.isSound()) {
        return finish(Answer::Undecided);
    }
    if (start.isWon()) {
        return finish(Answer::Winnable);
    }
    remember(start.canonicalHash());
    frames[0].position = start;
    bool complete = generate(frames[0]);
    int depth = 0;
    while (depth >= 0) {
        Frame& frame = frames[static_cast<std::size_t>(depth)];
        if (frame.next == frame.count) {
            --depth;
            continue;
        }
        const Step& step = frame.steps[static_cast<std::size_t>(frame.next++)];
        Frame& child = frames[static_cast<std::size_t>(depth) + 1 < frames.size()
                                  ? static_cast<std::size_t>(depth) + 1
                                  : static_cast<std::size_t>(depth)];
        if (depth + 1 >= kMaxDepth) {
            complete = false;
            continue;
        }
        child.position = frame.position;
        if (!applyStep(child.position, step)) {
            continue;
        }
        if (child.position.isWon()) {
            for (int d = 0; d <= depth; ++d) {
                const Frame& f = frames[static_cast<std::size_t>(d)];
                const Step& s = f.steps[static_cast<std::size_t>(f.next - 1)];
                result.moves.insert(result.moves.end(), s.draws, Move{});
                if (s.to != kNoTarget) {
                    result.moves.push_back(Move{Move::Kind::Place, s.card, s.from, s.to});
                }
            }
            return finish(Answer::Winnable);
        }
        if (seenCount >= budget.maxStates) {
            return finish(Answer::Undecided);
        }
        if (!remember(child.position.canonicalHash())) {
            continue;
        }
        if ((seenCount & 4095) == 0 && Clock::now() >= deadline) {
            return finish(Answer::Undecided);
        }
        complete = generate(child) && complete;
        ++depth;
    }
    return finish(complete ? Answer::Unwinnable : Answer::Undecided);
}

} // namespace solver
