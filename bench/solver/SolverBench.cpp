// The solver over a fixed set of seeds in each draw mode, one thread, the default budget (2 s a
// deal): states a second over the whole set, the median and 99th-percentile time of a deal, and
// the share of each answer. The inner search allocates nothing; the solver's tables are made once.
// Every allocation of the process is counted, so that the allocations a solve makes show beside
// the times: one for the move list of a winnable answer, none for the others.
#include "solver/Solver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<std::uint64_t> allocations{0};

// Out of line, so that the compiler does not pair it with the operator new it sees inlined.
[[gnu::noinline]] void release(void* memory) noexcept {
    std::free(memory);
}
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    release(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    release(memory);
}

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
    times.reserve(kSeedCount);
    std::uint64_t solveAllocations = 0;
    for (auto _ : state) {
        for (unsigned seed = kFirstSeed; seed < kFirstSeed + kSeedCount; ++seed) {
            const solver::Position deal = solver::Position::fromSeed(seed, draw3);
            const std::uint64_t before = allocations.load(std::memory_order_relaxed);
            const solver::Result result = solver.solve(deal);
            const std::uint64_t made = allocations.load(std::memory_order_relaxed) - before;
            solveAllocations += made;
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
    // A winnable answer's move list is one allocation; any beyond those were made in the search.
    state.counters["allocs_per_deal"] = static_cast<double>(solveAllocations) / deals;
    state.counters["allocs_beyond_answers"] =
        static_cast<double>(solveAllocations) - static_cast<double>(answers[0]);
}

} // namespace

BENCHMARK(solveSeeds)->Arg(0)->Arg(1)->ArgName("draw3")->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
