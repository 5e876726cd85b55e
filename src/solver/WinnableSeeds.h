#pragma once

// Winnable deals only: the seeds from a given one upwards, each the table's own shuffle, are
// tried in turn until the solver proves one winnable.

#include <cstdint>

namespace solver {

// The first of from, from + 1, ... (at most `tries` of them) whose deal the solver proves
// winnable within a fixed budget of states (not of time, so that the answer is the same on every
// machine); `from` itself when none of them is.
std::uint32_t firstWinnableSeed(std::uint32_t from, bool draw3, int tries = 64);

} // namespace solver
