// The statistics recomputed from games, against a store written by hand with the figures those
// games must leave.
#include "StatisticsLedger.h"

#include "../store/ScratchStore.h"
#include "store/SettingsKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace soak {
namespace {

namespace SK = SettingsKeys;
using testing::ElementsAre;
using testing::HasSubstr;

// The two helpers describe the same games from both sides, the store's and the ledger's, so a test
// can spoil one key and know which line must come of it. The draw-three keys other than the play
// count are not written and keep what an untouched store reads.
class StatisticsLedgerTest : public testing::Test {
protected:
    // What the game stores after two draw-one wins, of 100.5 s in 80 moves and 120 s in 90
    // moves, and a draw-three game left after 6 moves and 30 s.
    static void storeTwoWinsAndOnePlay() {
        SK::write(SK::playcount, false, 2);
        SK::write(SK::wincount, false, 2);
        SK::write(SK::totalmove, false, 170);
        SK::write(SK::avemove, false, 85);
        SK::write(SK::besttime, false, 100.5f);
        SK::write(SK::bestmove, false, 80);
        // The mean of the two wins, (100.5 + 120) / 2.
        SK::write(SK::avetime, false, 110.25f);
        SK::write(SK::playcount, true, 1);
        // Both wins and the abandoned game: 100.5 + 120 + 30.
        SK::write(SK::alltime, 250.5f);
    }
    static StatisticsLedger twoWinsAndOnePlay() {
        StatisticsLedger ledger;
        ledger.won(false, 80, 100.5f);
        ledger.won(false, 90, 120.0f);
        ledger.abandoned(true, 6, 30.0f);
        // Not counted, though its time is in the total.
        ledger.abandoned(true, 5, 0.0f);
        return ledger;
    }

    store_testing::ScratchStore scratch;
};

TEST_F(StatisticsLedgerTest, AFreshStoreMatchesNoGames) {
    // Holds only while the ledger's initial values, such as 5999 s and 999 moves for the bests,
    // equal what the store reads before anything is written.
    EXPECT_TRUE(StatisticsLedger().differencesFromStore().empty());
}

TEST_F(StatisticsLedgerTest, TheGamesPlayedGiveTheStoredFigures) {
    storeTwoWinsAndOnePlay();
    const std::vector<std::string> differences = twoWinsAndOnePlay().differencesFromStore();
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(differences);
}

TEST_F(StatisticsLedgerTest, AWinOrPlayOrTimeLostOrCountedTwiceIsNamed) {
    struct Case {
        const char* name;
        void (*spoil)();
        const char* difference;
    };
    const Case cases[] = {
        {"a win counted twice", [] { SK::write(SK::wincount, false, 3); },
         "wincount0 is 3, the games played make it 2"},
        {"a play lost", [] { SK::write(SK::playcount, true, 0); },
         "playcount1 is 0, the games played make it 1"},
        {"a best time that no game made", [] { SK::write(SK::besttime, false, 100.0f); },
         "besttime0 is 100.000 s, the games played make it 100.500 s"},
        {"an average off", [] { SK::write(SK::avetime, false, 110.5f); }, "avetime0 is 110.500 s"},
        {"a game's time lost from the total", [] { SK::write(SK::alltime, 249.5f); },
         "alltime is 249.500 s, the games played make it 250.500 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the same keys again, which undoes the previous case's spoiling; otherwise the
        // faults would pile up and the match on a single line would fail.
        storeTwoWinsAndOnePlay();
        c.spoil();
        // Exactly one line is expected: a stored win count of 3 does not disturb the averages, as
        // these are worked out from the ledger's own 2 wins.
        EXPECT_THAT(twoWinsAndOnePlay().differencesFromStore(),
                    ElementsAre(HasSubstr(c.difference)));
    }
}

TEST_F(StatisticsLedgerTest, AdoptingTheStoreTakesItsFiguresAsTheGamesPlayed) {
    storeTwoWinsAndOnePlay();
    SK::write(SK::wincount, false, 3);
    StatisticsLedger ledger = twoWinsAndOnePlay();
    ASSERT_FALSE(ledger.differencesFromStore().empty());
    // With 3 wins adopted the time sum becomes 110.25 * 3 = 330.75 and divides back to 110.25,
    // while the stored move average of 85 is kept instead of 170 / 3 = 56.
    ledger.adoptStore();
    EXPECT_TRUE(ledger.differencesFromStore().empty());
}

} // namespace
} // namespace soak
