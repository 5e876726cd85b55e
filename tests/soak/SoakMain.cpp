// The soak's command line: GoogleTest's own options, and the run's size and seed. The figures of
// every slice run in this process come last.
#include "SoakRun.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string_view>

namespace soak {
Figures& totals();
} // namespace soak

namespace {

constexpr const char* kUsage =
    "soak_test [GoogleTest options] [--games N] [--seed S] [--game G]\n"
    "  --games N  games in all, spread over the slices (default 200)\n"
    "  --seed S   the run's seed; every game's deal and events follow from it (default 1512)\n"
    "  --game G   only game G of the run, as a failure names it\n";

// Accepts the text only if all of it is the number: "12x" stops at the x and is refused, as is an
// empty text. The output may already hold 12 by then, so callers must go by the return value.
template <typename T>
bool number(std::string_view text, T& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    // Comes first because it takes GoogleTest's own options out of argv; the loop below refuses
    // whatever it does not know.
    testing::InitGoogleTest(&argc, argv);
    soak::Options& run = soak::options();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Null when the option is the last argument, which then counts as unusable.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool good = value != nullptr;
        if (arg == "--games") {
            good = good && number(value, run.games) && run.games >= 0;
        } else if (arg == "--seed") {
            good = good && number(value, run.seed);
        } else if (arg == "--game") {
            int game = 0;
            good = good && number(value, game) && game >= 0;
            run.onlyGame = game;
        } else if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else {
            good = false;
        }
        if (!good) {
            std::cerr << "soak_test: cannot use \"" << arg << "\"\n" << kUsage;
            return 2;
        }
        // Steps over the value just used. Only options that take a value get this far.
        ++i;
    }
    const int result = RUN_ALL_TESTS();
    const soak::Figures& figures = soak::totals();
    // Stays silent when no game was played, for instance when a filter left out every slice.
    if (figures.games > 0) {
        std::cout << figures.details() << "\n" << figures.line() << std::endl;
    }
    return result;
}
