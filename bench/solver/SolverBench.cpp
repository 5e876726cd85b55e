// The solver over a fixed set of seeds in each draw mode, one thread, the default budget (2 s a
// deal): states a second over the whole set, the median and 99th-percentile time of a deal, and
// the share of each answer. The inner search allocates nothing; the solver's tables are made once.
#include "solver/Solver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned kFirstSeed = 1;
constexpr unsigned kSeedCount = 100;

void solveSeeds(benchmark::State& state) {
    const bool draw3 = state.range(0) != 0;
    solver::Solver solver;
    std::vector<double> times;
    double states = 0;
    double seconds = 0;
    int answers[3] = {};
    for (auto _ : state) {
        for (unsigned seed = kFirstSeed; seed < kFirstSeed + kSeedCount; ++seed) {
            const solver::Result result = solver.solve(solver::Position::fromSeed(seed, draw3));
            benchmark::DoNotOptimize(result.moves.data());
            times.push_back(result.seconds);
            states += static_cast<double>(result.states);
            seconds += result.seconds;
            answers[static_cast<int>(result.answer)] += 1;
        }
    }
    std::sort(times.begin(), times.end());
    const auto at = [&times](double share) {
        return times[static_cast<std::size_t>(share * static_cast<double>(times.size() - 1))];
    };
    const double deals = static_cast<double>(times.size());
    state.counters["states_per_s"] = states / seconds;
    state.counters["median_ms"] = at(0.5) * 1000;
    state.counters["p99_ms"] = at(0.99) * 1000;
    state.counters["winnable_pct"] = 100.0 * answers[0] / deals;
    state.counters["unwinnable_pct"] = 100.0 * answers[1] / deals;
    state.counters["undecided_pct"] = 100.0 * answers[2] / deals;
}

} // namespace

BENCHMARK(solveSeeds)->Arg(0)->Arg(1)->ArgName("draw3")->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
