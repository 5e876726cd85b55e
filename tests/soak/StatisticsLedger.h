#pragma once

// The statistics recomputed from the games the soak played, to hold against what the game stored:
// a win or a play lost or counted twice, a best or an average gone wrong, play time lost.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace soak {

class StatisticsLedger {
public:
    // A won game of that mode, its move count and its time when the last card went home.
    void won(bool draw3, int moves, float time);
    // A game left for a new one with `moves` moves and `time` on its clock; it counts as played
    // from six moves on.
    void abandoned(bool draw3, int moves, float time);

    // What the store holds that differs from the games played, one line each; empty when all
    // agree. Reads the store as it is now.
    std::vector<std::string> differencesFromStore() const;
    // Takes the store's figures as the games played so far (after a fault, so that one fault is
    // reported once).
    void adoptStore();

    int wins() const { return modes[0].wins + modes[1].wins; }
    int plays() const { return modes[0].plays + modes[1].plays; }
    double playTime() const { return allTime; }

private:
    struct Mode {
        int plays = 0;
        int wins = 0;
        long long totalMoves = 0;
        float bestTime = 5999.0f;
        int bestMoves = 999;
        double timeOfWins = 0;
        // The stored average, taken as it was, until the next win computes it again.
        std::optional<int> adoptedAveMoves;
    };
    std::array<Mode, 2> modes;
    double allTime = 0;
};

} // namespace soak
