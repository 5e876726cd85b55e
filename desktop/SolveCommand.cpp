// The solve command: seeds' deals through the solver, in parallel, with a summary of the answers.
#include "desktop/SolveCommand.h"

#include "solver/Solver.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace desktop {

namespace {

// One slot of the result list. Keeping the seed beside its result lets the lines be printed after
// all the work is over.
struct SeedAnswer {
    std::uint32_t seed = 0;
    solver::Result result;
};

void printLine(std::FILE* out, const SeedAnswer& answer, bool withSeed) {
    std::fprintf(out, "solve: %s moves=%zu states=%llu time=%.4f", answerText(answer.result.answer),
                 answer.result.moves.size(), static_cast<unsigned long long>(answer.result.states),
                 answer.result.seconds);
    if (withSeed) {
        std::fprintf(out, " seed=%u", answer.seed);
    }
    std::fputc('\n', out);
}

// Takes a copy because it sorts, which leaves the caller's order alone. The index is rounded down,
// without interpolation: of 100 times, a share of 0.5 picks index 49 and 0.99 picks index 98.
double percentile(std::vector<double> times, double share) {
    if (times.empty()) {
        return 0;
    }
    std::sort(times.begin(), times.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(times.size() - 1));
    return times[index];
}

} // namespace

int runSolve(const Options& options, std::FILE* out) {
    const std::uint32_t first =
        options.seedRange ? options.seedRange->first : options.seed.value_or(1);
    const std::uint32_t last = options.seedRange ? options.seedRange->second : first;
    // Counted in 64 bits because the full range, 0 to 4294967295, holds one seed more than 32 bits
    // can express. The range must not run backwards.
    const std::uint64_t count = std::uint64_t{last} - first + 1;

    std::vector<SeedAnswer> answers(count);
    std::atomic<std::uint64_t> next{0};
    auto work = [&] {
        solver::Solver solver;
        // The atomic counter hands each index to one thread, and the list already has its full
        // size, so threads write to separate slots without a lock. Slow deals do not hold up the
        // other threads.
        for (std::uint64_t i = next++; i < count; i = next++) {
            const auto seed = static_cast<std::uint32_t>(first + i);
            answers[i].seed = seed;
            answers[i].result = solver.solve(solver::Position::fromSeed(seed, options.draw3));
        }
    };
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = static_cast<unsigned>(std::min<std::uint64_t>(cores, count));
    std::vector<std::thread> workers;
    // Starts at 1 because this thread works too: 8 cores and 3 deals give 3 threads, two of them
    // started here.
    for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        // The answers may be read only after every worker has ended. They then print in seed
        // order, whichever thread finished first.
        worker.join();
    }

    for (const SeedAnswer& answer : answers) {
        printLine(out, answer, options.seedRange.has_value());
    }
    if (options.seedRange) {
        std::uint64_t tally[3] = {};
        std::vector<double> times;
        for (const SeedAnswer& answer : answers) {
            // The numeric value of the answer picks the slot, so the enum's order must match the
            // summary below: winnable, unwinnable, undecided.
            tally[static_cast<int>(answer.result.answer)] += 1;
            times.push_back(answer.result.seconds);
        }
        auto share = [count](std::uint64_t n) {
            return 100.0 * static_cast<double>(n) / static_cast<double>(count);
        };
        std::fprintf(out,
                     "summary: seeds=%llu draw3=%d winnable=%.2f%% unwinnable=%.2f%% "
                     "undecided=%.2f%% median=%.4f p99=%.4f\n",
                     static_cast<unsigned long long>(count), options.draw3 ? 1 : 0, share(tally[0]),
                     share(tally[1]), share(tally[2]), percentile(times, 0.5),
                     percentile(times, 0.99));
    }
    std::fflush(out);
    return 0;
}

} // namespace desktop
