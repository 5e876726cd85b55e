#pragma once

// The solver behind the hint, the winnable deals and the bot: a depth-first search over the
// table's positions with every card known. Positions seen are kept by their canonical hash (the
// tableau piles in any order count as one), the table's own automatic moves are applied without
// branching, draws from the stock are folded into the move that plays the drawn card, and moves
// are tried best first. It answers winnable with the whole list of moves, unwinnable when the
// search has run out of positions, or undecided when its budget ran out first.
//
// One Solver holds its tables (allocated once, at construction) and is used by one thread at a
// time; solve as many positions with it as you like.

#include "solver/Position.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace solver {

struct Budget {
    std::uint64_t maxStates = 4'000'000;
    std::chrono::milliseconds maxTime{2000};
};

enum class Answer { Winnable, Unwinnable, Undecided };
// "winnable", "unwinnable", "undecided".
const char* answerText(Answer answer);

struct Result {
    Answer answer = Answer::Undecided;
    // For a winnable position: every move of the player, in order; the table's automatic moves
    // finish the game after the last.
    std::vector<Move> moves;
    std::uint64_t states = 0;
    double seconds = 0;
};

class Solver {
public:
    explicit Solver(Budget budget = {});

    Result solve(const Position& start);

private:
    // A move of the search: `draws` taps on the stock, then (unless `to` is kNoTarget) `card`
    // from pile `from` onto pile `to`.
    struct Step {
        std::uint8_t draws = 0;
        Card card = kNoCard;
        std::uint8_t from = 0;
        std::uint8_t to = 0;
        std::int16_t score = 0;
    };
    static constexpr std::uint8_t kNoTarget = 0xff;
    static constexpr int kMaxSteps = 224;
    struct Frame {
        Position position;
        std::array<Step, kMaxSteps> steps;
        int count = 0;
        int next = 0;
    };

    // Fills the frame's steps, best first; false when some had no room.
    bool generate(Frame& frame) const;
    static bool applyStep(Position& position, const Step& step);
    // True when the hash was new (and is now kept); false when seen or the table is full.
    bool remember(std::uint64_t hash);

    Budget budget;
    std::vector<std::uint64_t> seen;
    std::uint64_t seenMask = 0;
    std::uint64_t seenCount = 0;
    // The slots filled, in order, so that the next search clears only those.
    std::vector<std::uint32_t> seenSlots;
    std::vector<Frame> frames;
};

} // namespace solver
