// The solver against the real table: its reading of a table scene, and its solutions played
// through touches on the view until the table says the game is won.
#include "game/TablePosition.h"

#include "solver/Solver.h"
#include "solver/WinnableSeeds.h"
#include "store/SettingsKeys.h"
#include "tests/game/TablePlay.h"

#include <cstdlib>
#include <string>

namespace {

using solver::Answer;
using solver::Move;
using solver::Position;

// The seeds to replay in each draw mode: "A-B" from KLONDIKE_REPLAY_SEEDS, else a few.
std::pair<unsigned, unsigned> replaySeeds() {
    const char* text = std::getenv("KLONDIKE_REPLAY_SEEDS");
    unsigned first = 1;
    unsigned last = 20;
    if (text != nullptr && std::sscanf(text, "%u-%u", &first, &last) != 2) {
        first = 1;
        last = 20;
    }
    return {first, last};
}

class TablePositionTest : public table_testing::PlayFixture {
public:
    void deal(unsigned seed, bool draw3) {
        GameScene::setDealSeed(seed);
        restartWith(draw3, false);
        settle();
    }

    CardSprite* spriteOf(const Move& move) const {
        for (const auto& card : *table->pileForLine(move.from)) {
            if (solver::makeCard(card->getSuit(), card->getVal()) == move.card) {
                return card;
            }
        }
        return nullptr;
    }

    // Plays the moves through touches; after each the table must be where the solver's own
    // position says. Ends with the game won.
    void playThrough(Position expected, const std::vector<Move>& moves, const std::string& what) {
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const Move& move = moves[i];
            if (move.kind == Move::Kind::Stock) {
                tapStock();
            } else {
                CardSprite* card = spriteOf(move);
                ASSERT_NE(card, nullptr) << what << " move " << i << " " << solver::moveText(move);
                drag(card, dropPointFor(move.to));
            }
            settle();
            ASSERT_TRUE(expected.apply(move)) << what << " move " << i;
            if (expected.isWon()) {
                // The won table's cards fly off the foundations: only the win is left to see.
                ASSERT_EQ(i + 1, moves.size()) << what;
                break;
            }
            ASSERT_EQ(game::tablePosition(*table).text(), expected.text())
                << what << " after move " << i << " " << solver::moveText(move) << "\n"
                << tableText();
        }
        stepFor(1);
        EXPECT_TRUE(table->isClear()) << what << "\n" << tableText();
    }
};

TEST_F(TablePositionTest, ReadsTheDealtTableAsTheSeedsDeal) {
    for (bool draw3 : {false, true}) {
        for (unsigned seed : {1u, 2u, 77u}) {
            deal(seed, draw3);
            const Position read = game::tablePosition(*table);
            ASSERT_TRUE(read.isSound()) << read.text();
            const Position dealt = Position::fromSeed(seed, draw3);
            EXPECT_EQ(read.text(), dealt.text()) << "seed " << seed;
            EXPECT_EQ(read.isDraw3(), draw3);
        }
    }
}

TEST_F(TablePositionTest, WinnableSettingDealsTheFirstWinnableSeedFromTheSeed) {
    // Seed 282 of draw-one cannot be won (the solver sees it in a few positions); the table
    // deals the next seed the solver can win.
    SettingsKeys::write(SettingsKeys::winnable, true);
    deal(282, false);
    const std::uint32_t chosen = solver::firstWinnableSeed(282, false);
    EXPECT_GT(chosen, 282u);
    const Position read = game::tablePosition(*table);
    EXPECT_EQ(read.text(), Position::fromSeed(chosen, false).text());
    solver::Budget states;
    states.maxStates = 200'000;
    states.maxTime = std::chrono::milliseconds(60'000);
    EXPECT_EQ(solver::Solver(states).solve(read).answer, Answer::Winnable);
    // The same seed deals the same game again.
    deal(282, false);
    EXPECT_EQ(game::tablePosition(*table).text(), read.text());
}

TEST_F(TablePositionTest, WinnableAnswersWinTheTableThroughTouches) {
    solver::Solver solver;
    const auto [first, last] = replaySeeds();
    int played = 0;
    for (bool draw3 : {false, true}) {
        for (unsigned seed = first; seed <= last; ++seed) {
            deal(seed, draw3);
            const Position start = game::tablePosition(*table);
            const solver::Result result = solver.solve(start);
            if (result.answer != Answer::Winnable) {
                continue;
            }
            ++played;
            playThrough(start, result.moves,
                        "seed " + std::to_string(seed) + (draw3 ? " draw3" : " draw1"));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    std::printf("replayed %d winnable deals\n", played);
    EXPECT_GT(played, 0);
}

} // namespace
