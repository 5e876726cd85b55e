#include "solver/Solver.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {

using solver::Answer;
using solver::Budget;
using solver::makeCard;
using solver::Move;
using solver::Position;
using solver::Solver;

constexpr int D = 0, C = 1, H = 2, S = 3;

Position withFoundations(int d, int c, int h, int s) {
    Position position;
    position.setFoundation(D, d);
    position.setFoundation(C, c);
    position.setFoundation(H, h);
    position.setFoundation(S, s);
    return position;
}

// Small budgets keep the tests quick in the sanitizer builds.
Budget testBudget() {
    Budget budget;
    budget.maxStates = 200'000;
    budget.maxTime = std::chrono::milliseconds(20'000);
    return budget;
}

// Every move of the line is taken by the table's rules, and the last one leaves the game won.
void expectLineWins(const Position& start, const std::vector<Move>& moves) {
    Position replay = start;
    for (const Move& move : moves) {
        ASSERT_TRUE(replay.apply(move)) << solver::moveText(move) << "\n" << replay.text();
    }
    EXPECT_TRUE(replay.isWon()) << replay.text();
}

TEST(SolverTest, BlockedTwoOverItsAceIsUnwinnable) {
    // The two of spades lies on the ace and every other spade, face down. It needs a red three,
    // which only a long unwinding of the red foundations could bring back, and every black card
    // that would carry it is safe and goes straight home again.
    Position position = withFoundations(13, 13, 13, 0);
    position.addToPile(0, makeCard(S, 1), false);
    for (int v = 3; v <= 13; ++v) {
        position.addToPile(0, makeCard(S, v), false);
    }
    position.addToPile(0, makeCard(S, 2), true);
    ASSERT_TRUE(position.isSound());
    Solver solver(testBudget());
    const solver::Result result = solver.solve(position);
    EXPECT_EQ(result.answer, Answer::Unwinnable);
    EXPECT_TRUE(result.moves.empty());
}

TEST(SolverTest, TwoCardsWaitingForEachOtherAreSeenAtOnce) {
    // The ten of hearts lies over both black jacks and the eight of diamonds, which the nine of
    // diamonds needs first; the nine lies over the nine of hearts, which the ten needs first, and
    // both black tens are under the ten. Neither can ever move, so the search needs not try
    // the kings, queens and jacks that could be laid out on the other piles.
    Position position = withFoundations(7, 9, 8, 9);
    for (const solver::Card card :
         {makeCard(C, 11), makeCard(S, 11), makeCard(D, 8), makeCard(C, 10), makeCard(S, 10)}) {
        position.addToPile(0, card, false);
    }
    position.addToPile(0, makeCard(H, 10), true);
    position.addToPile(1, makeCard(H, 9), false);
    position.addToPile(1, makeCard(D, 9), true);
    position.addToPile(2, makeCard(H, 13), false);
    position.addToPile(2, makeCard(S, 13), true);
    position.addToPile(3, makeCard(D, 13), false);
    position.addToPile(3, makeCard(C, 13), true);
    const solver::Card stock[] = {makeCard(H, 11), makeCard(H, 12), makeCard(C, 12),
                                  makeCard(S, 12), makeCard(D, 10), makeCard(D, 11),
                                  makeCard(D, 12)};
    position.setTalon(nullptr, 0, stock, 7);
    ASSERT_TRUE(position.isSound()) << position.text();
    Solver solver(testBudget());
    const solver::Result result = solver.solve(position);
    EXPECT_EQ(result.answer, Answer::Unwinnable);
    // Nothing after the start position.
    EXPECT_LE(result.states, 1u);
}

TEST(SolverTest, ARunThatCanNeverLeaveItsPileIsSeenAtOnce) {
    // The nine of diamonds lies over the ace of hearts, with the eight of clubs on it. Both
    // black tens it could go on need a red jack, and both red jacks are under it; the eight
    // needs the two of clubs, also under it, or the nine of hearts, which needs a black ten.
    // So the nine can go home only after the eight has gone, which it never can.
    Position position = withFoundations(8, 1, 0, 9);
    for (const solver::Card card :
         {makeCard(H, 11), makeCard(D, 11), makeCard(C, 2), makeCard(H, 1)}) {
        position.addToPile(0, card, false);
    }
    position.addToPile(0, makeCard(D, 9), true);
    position.addToPile(0, makeCard(C, 8), true);
    for (const auto& [pile, king, queen] : {std::tuple{1, makeCard(C, 13), makeCard(H, 12)},
                                            std::tuple{2, makeCard(D, 13), makeCard(C, 12)},
                                            std::tuple{3, makeCard(H, 13), makeCard(S, 12)}}) {
        position.addToPile(pile, king, true);
        position.addToPile(pile, queen, true);
    }
    position.addToPile(4, makeCard(S, 13), true);
    std::vector<solver::Card> stock;
    for (int v = 2; v <= 10; ++v) {
        stock.push_back(makeCard(H, v));
    }
    for (int v : {3, 4, 5, 6, 7, 9, 10, 11}) {
        stock.push_back(makeCard(C, v));
    }
    for (int v : {10, 12}) {
        stock.push_back(makeCard(D, v));
    }
    for (int v : {10, 11}) {
        stock.push_back(makeCard(S, v));
    }
    position.setTalon(nullptr, 0, stock.data(), static_cast<int>(stock.size()));
    ASSERT_TRUE(position.isSound()) << position.text();
    Solver solver(testBudget());
    const solver::Result result = solver.solve(position);
    EXPECT_EQ(result.answer, Answer::Unwinnable);
    EXPECT_LE(result.states, 1u);
}

TEST(SolverTest, FindsTheOnlyWinningMove) {
    // The king of spades must make room for the queen under it, on an empty pile (the first: the
    // others are the same position).
    Position position = withFoundations(13, 13, 13, 11);
    position.addToPile(0, makeCard(S, 12), false);
    position.addToPile(0, makeCard(S, 13), true);
    ASSERT_TRUE(position.isSound());
    Solver solver(testBudget());
    const solver::Result result = solver.solve(position);
    ASSERT_EQ(result.answer, Answer::Winnable);
    ASSERT_EQ(result.moves.size(), 1u);
    EXPECT_EQ(result.moves[0], (Move{Move::Kind::Place, makeCard(S, 13), 0, 1}));
}

TEST(SolverTest, FindsADrawThreeLineThatReplaysToAWin) {
    // Draw-three: the queen of hearts, which the king of spades waits for, comes third.
    Position position = withFoundations(13, 11, 9, 11);
    position.setDraw3(true);
    position.addToPile(0, makeCard(S, 13), true);
    position.addToPile(1, makeCard(S, 12), false);
    position.addToPile(1, makeCard(H, 10), true);
    position.addToPile(2, makeCard(C, 13), false);
    position.addToPile(2, makeCard(H, 13), true);
    const solver::Card stock[] = {makeCard(C, 12), makeCard(H, 11), makeCard(H, 12)};
    position.setTalon(nullptr, 0, stock, 3);
    ASSERT_TRUE(position.isSound());
    Solver solver(testBudget());
    const solver::Result result = solver.solve(position);
    ASSERT_EQ(result.answer, Answer::Winnable);
    expectLineWins(position, result.moves);
}

TEST(SolverTest, CardsComeBackFromHomeToFreeTheOnesUnderThem) {
    // The three of hearts lies over the ace and needs a black four, and both black fours are at
    // home under a five. Only taking the fives back first (with cards put on them, or the table
    // sends them home again) frees a four; a search that takes back only the top cards of the
    // foundations that can take a card calls this lost.
    Position position = withFoundations(4, 6, 0, 5);
    for (const auto& [pile, cards] : std::vector<std::pair<int, std::vector<solver::Card>>>{
             {0, {makeCard(C, 13)}},
             {1,
              {makeCard(S, 13), makeCard(D, 12), makeCard(C, 11), makeCard(H, 10), makeCard(C, 9),
               makeCard(D, 8), makeCard(S, 7)}},
             {2,
              {makeCard(H, 13), makeCard(S, 12), makeCard(D, 11), makeCard(S, 10), makeCard(H, 9),
               makeCard(C, 8), makeCard(H, 7)}},
             {3,
              {makeCard(H, 12), makeCard(S, 11), makeCard(D, 10), makeCard(S, 9), makeCard(H, 8),
               makeCard(C, 7), makeCard(D, 6)}},
         }) {
        for (const solver::Card card : cards) {
            position.addToPile(pile, card, true);
        }
    }
    position.addToPile(4, makeCard(D, 13), false);
    position.addToPile(4, makeCard(S, 8), true);
    for (const solver::Card card :
         {makeCard(H, 1), makeCard(S, 6), makeCard(H, 6), makeCard(H, 11)}) {
        position.addToPile(5, card, false);
    }
    position.addToPile(5, makeCard(H, 3), true);
    const solver::Card waste[] = {makeCard(H, 4)};
    const solver::Card stock[] = {makeCard(H, 2), makeCard(D, 7), makeCard(C, 10), makeCard(D, 9),
                                  makeCard(D, 5), makeCard(H, 5), makeCard(C, 12)};
    position.setTalon(waste, 1, stock, 7);
    ASSERT_TRUE(position.isSound()) << position.text();
    Solver solver(testBudget());
    const solver::Result result = solver.solve(position);
    ASSERT_EQ(result.answer, Answer::Winnable);
    expectLineWins(position, result.moves);
}

TEST(SolverTest, EveryWinnableDealReplaysToAWin) {
    // Seeds the solver decides within a small budget; the others are skipped.
    Budget budget;
    budget.maxStates = 20'000;
    budget.maxTime = std::chrono::milliseconds(120'000);
    Solver solver(budget);
    int winnable = 0;
    for (bool draw3 : {false, true}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            const Position deal = Position::fromSeed(seed, draw3);
            const solver::Result result = solver.solve(deal);
            if (result.answer != Answer::Winnable) {
                continue;
            }
            ++winnable;
            Position replay = deal;
            for (const Move& move : result.moves) {
                ASSERT_TRUE(replay.apply(move))
                    << "seed " << seed << " draw3 " << draw3 << ": " << solver::moveText(move);
            }
            EXPECT_TRUE(replay.isWon()) << "seed " << seed << " draw3 " << draw3;
        }
    }
    EXPECT_GT(winnable, 30);
}

TEST(SolverTest, RunsOutOfBudgetAsUndecided) {
    Budget tiny;
    tiny.maxStates = 5;
    Solver solver(tiny);
    // Seed 10 of draw-one takes far more than five positions.
    const solver::Result result = solver.solve(Position::fromSeed(10, false));
    EXPECT_EQ(result.answer, Answer::Undecided);
    EXPECT_LE(result.states, 5u);
}

TEST(SolverTest, UnsoundPositionIsUndecided) {
    Position position = withFoundations(13, 13, 13, 12);
    position.addToPile(0, makeCard(S, 13), true);
    position.addToPile(1, makeCard(S, 13), true);
    Solver solver(testBudget());
    EXPECT_EQ(solver.solve(position).answer, Answer::Undecided);
}

} // namespace
