#pragma once

// The solver behind the hint, the winnable deals and the bot: a depth-first search over the
// table's positions with every card known. Positions seen are kept by their canonical hash (the
// tableau piles in any order count as one), the table's own automatic moves are applied without
// branching, draws from the stock are folded into the move that plays the drawn card, and moves
// are tried best first. It answers winnable with the whole list of moves, unwinnable when the
// search has run out of positions, or undecided when its budget ran out first.
//
// A quick search over the moves that gain something by themselves comes first, on a quarter of
// the budget (a stock card it puts down must be used by the next move), then short searches of
// every move in shaken orders; only a win counts from them.
// Then the whole search, with the rest.
//
// One Solver holds its tables (allocated once, at construction: 8 bytes a slot of the table of
// positions seen, at most three quarters full, about 34 MB in all for the default budget, and
// 19 MB more of room for the positions along the search path, of which a search touches only
// what its path needs) and is used by one thread at a time; solve as many positions with it as
// you like. The search itself allocates nothing.

#include "solver/Position.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace solver {

// Time is what usually ends a search: two seconds are fewer states than the default, which sizes
// the table (about 11 bytes a state).
struct Budget {
    std::uint64_t maxStates = 3'000'000;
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
    // Positions kept, of both searches.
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
        // The canonical hash of the position the step leads to (0: it wins).
        std::uint64_t hash = 0;
        std::uint8_t draws = 0;
        Card card = kNoCard;
        std::uint8_t from = 0;
        std::uint8_t to = 0;
        std::int16_t score = 0;
        // In the quick search, a card of the stock that the step put on the tableau: the next
        // step must put a card on it or move it on (kNoCard: any step may follow).
        Card focus = kNoCard;
    };
    static constexpr std::uint8_t kNoTarget = 0xff;
    // One position on the search path, with its steps in `steps` from `first` on. The position
    // is the one its step made, in `children`, or else the frame's own.
    struct Frame {
        const Position* position = nullptr;
        Position own;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t next = 0;
        // The `focus` of the step that led here.
        Card focus = kNoCard;
    };

    // Fills the steps of the frame, best first, from `first` on, each with the hash of where it
    // leads (the table's slot of which is fetched ahead); false when some had no room.
    bool generate(Frame& frame, std::uint32_t first);
    static bool applyStep(Position& position, const Step& step);
    // A card in the tableau can never leave its pile: no position after this one is won.
    static bool isStuck(const Position& position);
    // True when the hash was new (and is now kept); false when seen or the table is full.
    bool remember(std::uint64_t hash);
    // One depth-first search from `start`; a win's moves are added to `moves`.
    Answer search(const Position& start, std::uint64_t stateLimit,
                  std::chrono::steady_clock::time_point deadline, std::vector<Move>& moves);
    // Only the moves that gain something by themselves (no run moved within the tableau unless
    // it turns a card up or empties a pile, no card back from the foundations).
    bool narrow = false;
    // Not 0: a restart's number, which shakes the order of the moves.
    std::uint32_t shake = 0;
    void forgetAll();

    Budget budget;
    // Open addressing over 64-bit hashes (0: empty), at most three quarters full. A bit a block
    // of slots marks the blocks that hold something, so that the next search clears only those.
    struct FreeTable {
        void operator()(void* table) const;
    };
    std::unique_ptr<std::uint64_t[], FreeTable> seen;
    std::uint64_t seenSize = 0;
    std::vector<std::uint64_t> usedBlocks;
    std::uint64_t seenMask = 0;
    std::uint64_t seenCount = 0;
    std::uint64_t seenLimit = 0;
    // The search path, and the steps of every frame on it, one after the other.
    std::vector<Frame> frames;
    std::vector<Step> steps;
    // Beside each step, the position it leads to, as worked out for its hash: the search takes
    // it from here instead of making it again. Its memory is touched only as deep as the path
    // goes. Steps from `childCapacity` on (none when the memory could not be had) are made again.
    std::unique_ptr<Position[], FreeTable> children;
    std::uint32_t childCapacity = 0;
};

} // namespace solver
