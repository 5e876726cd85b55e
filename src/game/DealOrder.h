#pragma once

// The shuffle of a new deal, shared by the table and by everything that must know a seed's deal
// without a table (the solver, the winnable-deal search): the card ids 1..52 in the order the
// table lays them out. It uses no engine, so engine-free code may include it.
//
// Id n stands for suit (n - 1) / 13 and value n % 13 + 1, so 13 is the ace of suit 0. The table
// deals the tableau from the end of the list (pile 0 takes the last id) and puts the first 24 ids
// into the stock, the first one at its bottom.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace deal {

constexpr int kCardCount = 52;

constexpr int suitOfId(int id) {
    return (id - 1) / 13;
}
constexpr int valueOfId(int id) {
    return id % 13 + 1;
}

// The ids shuffled with `next`, a source of the C library's rand() values: each place i in turn
// swaps with place next() % 52.
template <class Next>
std::array<int, kCardCount> shuffledIds(Next&& next) {
    std::array<int, kCardCount> ids{};
    for (int i = 0; i < kCardCount; ++i) {
        ids[static_cast<std::size_t>(i)] = i + 1;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto j = static_cast<std::size_t>(next() % kCardCount);
        std::swap(ids[i], ids[j]);
    }
    return ids;
}

// The deal that srand(seed) followed by the table's shuffle gives, without touching the C
// library's shared generator: a generator state of its own, seeded as srand seeds rand, so that
// any number of threads can deal at once.
inline std::array<int, kCardCount> idsForSeed(unsigned seed) {
    // The C library's rand() draws from a 128-byte state of this kind.
    std::array<char, 128> state{};
    random_data data{};
    initstate_r(seed, state.data(), state.size(), &data);
    return shuffledIds([&data] {
        std::int32_t value = 0;
        random_r(&data, &value);
        return static_cast<int>(value);
    });
}

} // namespace deal
