// The search for the first winnable seed of a sequence.
#include "solver/WinnableSeeds.h"

#include "solver/Solver.h"

namespace solver {

std::uint32_t firstWinnableSeed(std::uint32_t from, bool draw3, int tries) {
    Budget budget;
    budget.maxStates = 200'000;
    // Only a safety net: the states decide.
    budget.maxTime = std::chrono::milliseconds(60'000);
    Solver solver(budget);
    for (int i = 0; i < tries; ++i) {
        const std::uint32_t seed = from + static_cast<std::uint32_t>(i);
        if (solver.solve(Position::fromSeed(seed, draw3)).answer == Answer::Winnable) {
            return seed;
        }
    }
    return from;
}

} // namespace solver
