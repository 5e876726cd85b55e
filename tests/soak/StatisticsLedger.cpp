/*
 * Keeps running figures for the two draw modes and one shared play time as games are won or
 * abandoned, then compares them with the values in the settings store. Wins and abandoned games
 * only add to the figures, and the comparison only reads them, giving one line of text per
 * mismatch. Adopting the store overwrites the figures with the stored values, so later games are
 * added on top of whatever the store held.
 */
#include "StatisticsLedger.h"

#include "store/SettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace SK = SettingsKeys;

namespace soak {
namespace {

constexpr int kCountedMoves = 6;

std::string numberText(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

void StatisticsLedger::won(bool draw3, int moves, float time) {
    Mode& m = modes[draw3 ? 1 : 0];
    m.plays += 1;
    m.wins += 1;
    m.totalMoves += moves;
    m.bestTime = std::min(m.bestTime, time);
    m.bestMoves = std::min(m.bestMoves, moves);
    m.timeOfWins += time;
    m.adoptedAveMoves.reset();
    allTime += time;
}

void StatisticsLedger::abandoned(bool draw3, int moves, float time) {
    if (moves >= kCountedMoves) {
        modes[draw3 ? 1 : 0].plays += 1;
    }
    // Outside the test on moves: a game too short to count as a play still adds its time.
    allTime += time;
}

std::vector<std::string> StatisticsLedger::differencesFromStore() const {
    std::vector<std::string> out;
    auto compareCount = [&out](const char* name, bool draw3, long long stored, long long played) {
        if (stored != played) {
            out.push_back(SK::forMode(name, draw3) + " is " + std::to_string(stored) +
                          ", the games played make it " + std::to_string(played));
        }
    };
    auto compareTime = [&out](const std::string& name, double stored, double played,
                              double tolerance) {
        // Written as a negated <= so that a NaN, which fails any such comparison, is reported; a
        // plain > would let it pass.
        if (!(std::fabs(stored - played) <= tolerance)) {
            out.push_back(name + " is " + numberText(stored) + " s, the games played make it " +
                          numberText(played) + " s");
        }
    };
    for (bool draw3 : {false, true}) {
        const Mode& m = modes[draw3 ? 1 : 0];
        compareCount(SK::playcount.name, draw3, SK::read(SK::playcount, draw3), m.plays);
        compareCount(SK::wincount.name, draw3, SK::read(SK::wincount, draw3), m.wins);
        compareCount(SK::totalmove.name, draw3, SK::read(SK::totalmove, draw3), m.totalMoves);
        // Integer division drops the fraction: 170 moves in 2 wins give 85, and 171 would too.
        compareCount(SK::avemove.name, draw3, SK::read(SK::avemove, draw3),
                     m.adoptedAveMoves ? *m.adoptedAveMoves
                                       : (m.wins > 0 ? m.totalMoves / m.wins : 0));
        compareCount(SK::bestmove.name, draw3, SK::read(SK::bestmove, draw3), m.bestMoves);
        // The best time is one of the times itself: exact.
        compareTime(SK::forMode(SK::besttime.name, draw3), SK::read(SK::besttime, draw3),
                    m.bestTime, 0);
        // The game averages in single precision, one win at a time.
        const double average = m.wins > 0 ? m.timeOfWins / m.wins : 5999.0;
        // The tolerance grows with the wins, since each can add a rounding error: at an average of
        // 110.25 s over 2 wins it is 0.001 + 0.0022, about 0.0032 s.
        compareTime(SK::forMode(SK::avetime.name, draw3), SK::read(SK::avetime, draw3), average,
                    1e-3 + average * 1e-5 * static_cast<double>(m.wins));
    }
    // A float total, added to at every touch: each addition rounds in the total's last place, a
    // random walk far inside this bound, while a game's time lost or added twice is far outside.
    compareTime(SK::alltime.name, SK::read(SK::alltime), allTime, 0.05 + allTime * 1e-4);
    return out;
}

void StatisticsLedger::adoptStore() {
    for (bool draw3 : {false, true}) {
        Mode& m = modes[draw3 ? 1 : 0];
        m.plays = SK::read(SK::playcount, draw3);
        m.wins = SK::read(SK::wincount, draw3);
        m.totalMoves = SK::read(SK::totalmove, draw3);
        m.bestTime = SK::read(SK::besttime, draw3);
        m.bestMoves = SK::read(SK::bestmove, draw3);
        // The stored average need not be the quotient of the adopted figures: 170 moves with a win
        // count of 3 give 56 where the store may say 85, and the same fault would be reported
        // again.
        m.adoptedAveMoves = SK::read(SK::avemove, draw3);
        m.timeOfWins = static_cast<double>(SK::read(SK::avetime, draw3)) * m.wins;
    }
    allTime = SK::read(SK::alltime);
}

} // namespace soak
