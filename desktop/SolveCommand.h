#pragma once

#include "desktop/Options.h"

#include <cstdio>

namespace desktop {

// `klondike --solve`: solves the deal of the seed (or of every seed of a range, on every core)
// and prints one line per deal, "solve: winnable moves=N states=S time=T", and after a range a
// summary line. Returns the program's exit status.
int runSolve(const Options& options, std::FILE* out);

} // namespace desktop
