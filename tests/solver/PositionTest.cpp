#include "solver/Position.h"

#include "game/DealOrder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using solver::Card;
using solver::makeCard;
using solver::Move;
using solver::Position;

constexpr int D = 0, C = 1, H = 2, S = 3;

Move place(Card card, int from, int to) {
    return Move{Move::Kind::Place, card, static_cast<std::uint8_t>(from),
                static_cast<std::uint8_t>(to)};
}

// Every card not named lies on its foundation; `heights` may lower them.
Position withFoundations(int d, int c, int h, int s) {
    Position position;
    position.setFoundation(D, d);
    position.setFoundation(C, c);
    position.setFoundation(H, h);
    position.setFoundation(S, s);
    return position;
}

TEST(PositionTest, SeedDealMatchesTheTableShuffleOfTheCLibrary) {
    for (unsigned seed : {0u, 1u, 2u, 617u, 123456789u, 4294967295u}) {
        std::srand(seed);
        const auto viaRand = deal::shuffledIds([] { return std::rand(); });
        EXPECT_EQ(deal::idsForSeed(seed), viaRand) << "seed " << seed;
    }
}

TEST(PositionTest, DealLaysOutPilesAndStockAsTheTable) {
    std::array<int, 52> ids{};
    for (int i = 0; i < 52; ++i) {
        ids[static_cast<std::size_t>(i)] = i + 1;
    }
    // Ids 1..52 unshuffled: pile 0 takes 52, the ace of spades, which goes home after the deal;
    // pile 1 takes 51 (the king of spades, face down) and then 50 (the queen).
    const Position position = Position::fromDealIds(ids, false);
    ASSERT_TRUE(position.isSound());
    EXPECT_EQ(position.pileSize(0), 0);
    EXPECT_EQ(position.foundationHeight(S), 1);
    EXPECT_EQ(position.pileCard(1, 0), makeCard(S, 13));
    EXPECT_EQ(position.pileCard(1, 1), makeCard(S, 12));
    EXPECT_EQ(position.faceDownCount(1), 1);
    EXPECT_EQ(position.faceDownCount(6), 6);
    // The stock's top card is ids[23] (the queen of clubs), its bottom ids[0].
    EXPECT_EQ(position.stockCount(), 24);
    EXPECT_EQ(position.talonCard(0), makeCard(C, 12));
    EXPECT_EQ(position.talonCard(23), makeCard(D, 2));
}

TEST(PositionTest, DrawThreeTakesThreeAndTurnOverKeepsTheOrder) {
    Position position = withFoundations(13, 13, 13, 8);
    position.setDraw3(true);
    position.addToPile(0, makeCard(S, 13), true);
    const Card stock[] = {makeCard(S, 12), makeCard(S, 11), makeCard(S, 10), makeCard(S, 9)};
    position.setTalon(nullptr, 0, stock, 4);
    ASSERT_TRUE(position.isSound());

    ASSERT_TRUE(position.apply(Move{}));
    EXPECT_EQ(position.wasteCount(), 3);
    EXPECT_EQ(position.wasteTop(), makeCard(S, 10));
    ASSERT_TRUE(position.apply(Move{}));
    EXPECT_EQ(position.wasteTop(), makeCard(S, 9));
    // The nine goes home when played; in draw-three the waste takes no part in the automatic moves.
    EXPECT_EQ(position.foundationHeight(S), 8);
    ASSERT_TRUE(position.apply(Move{}));
    EXPECT_EQ(position.wasteCount(), 0);
    EXPECT_EQ(position.stockCount(), 4);
    ASSERT_TRUE(position.apply(Move{}));
    EXPECT_EQ(position.wasteTop(), makeCard(S, 10));
}

TEST(PositionTest, DrawOneSendsSafeWasteCardHomeButTurnOverDoesNot) {
    Position position = withFoundations(13, 13, 13, 10);
    // A face-down card left, so the table does not draw by itself.
    position.addToPile(1, makeCard(S, 13), false);
    position.addToPile(1, makeCard(S, 12), true);
    const Card stock[] = {makeCard(S, 11)};
    position.setTalon(nullptr, 0, stock, 1);
    ASSERT_TRUE(position.isSound());
    ASSERT_TRUE(position.apply(Move{}));
    // The jack went home, and then the queen, which turned up the king; then the king.
    EXPECT_TRUE(position.isWon());
}

TEST(PositionTest, RulesOfTheTable) {
    Position position = withFoundations(2, 0, 1, 0);
    position.addToPile(0, makeCard(C, 7), true);
    position.addToPile(1, makeCard(D, 7), true);
    position.addToPile(2, makeCard(S, 12), true);
    EXPECT_TRUE(position.canPlaceOnPile(makeCard(H, 6), 0));   // red 6 on black 7
    EXPECT_FALSE(position.canPlaceOnPile(makeCard(H, 6), 1));  // red on red
    EXPECT_FALSE(position.canPlaceOnPile(makeCard(H, 12), 3)); // a queen on an empty pile
    EXPECT_TRUE(position.canPlaceOnPile(makeCard(H, 13), 3));
    EXPECT_TRUE(position.canPlaceHome(makeCard(H, 2)));
    EXPECT_FALSE(position.canPlaceHome(makeCard(H, 3)));
    EXPECT_FALSE(position.apply(place(makeCard(D, 7), 1, 0))); // red 7 on black 7
    // The two of diamonds back from its foundation onto nothing: only a king takes an empty pile.
    EXPECT_FALSE(position.apply(place(makeCard(D, 2), 10, 3)));
}

TEST(PositionTest, BytesThatAreNoCardsAreRefusedWherePilesAndTalonAreBuilt) {
    Position position;
    const Card stock[] = {makeCard(H, 1), 52};
    const Card waste[] = {0xff};
    EXPECT_FALSE(position.setTalon(nullptr, 0, stock, 2));
    EXPECT_FALSE(position.setTalon(waste, 1, stock, 1));
    EXPECT_FALSE(position.addToPile(0, 52, true));
    EXPECT_TRUE(position.setTalon(nullptr, 0, stock, 1));
    EXPECT_EQ(position.stockCount(), 1);
    EXPECT_FALSE(position.isSound()); // 51 cards missing, and nothing read out of range
}

TEST(PositionTest, SafeRuleLetsOneFoundationOfTheOtherColourLag) {
    struct Case {
        int clubs, spades;
        bool safe;
    };
    for (const Case& c : {Case{4, 3, true}, Case{4, 2, false}, Case{3, 3, false}}) {
        const Position position = withFoundations(0, c.clubs, 4, c.spades);
        EXPECT_EQ(position.isSafeHome(makeCard(H, 5)), c.safe)
            << "clubs " << c.clubs << " spades " << c.spades;
    }
    const Position empty = withFoundations(0, 0, 1, 0);
    EXPECT_TRUE(empty.isSafeHome(makeCard(H, 2)));
    EXPECT_FALSE(empty.isSafeHome(makeCard(H, 3)));
    EXPECT_TRUE(empty.isSafeHome(makeCard(D, 1)));
}

TEST(PositionTest, HashIgnoresTheOrderOfTheTableauPiles) {
    auto build = [](int first, int second) {
        Position position = withFoundations(13, 13, 11, 13);
        position.addToPile(first, makeCard(H, 13), true);
        position.addToPile(second, makeCard(H, 12), true);
        return position;
    };
    EXPECT_EQ(build(0, 5).canonicalHash(), build(5, 0).canonicalHash());
    EXPECT_EQ(build(2, 3).canonicalHash(), build(6, 1).canonicalHash());
    Position faceDown = withFoundations(13, 13, 11, 13);
    faceDown.addToPile(0, makeCard(H, 12), false);
    faceDown.addToPile(0, makeCard(H, 13), true);
    Position stacked = withFoundations(13, 13, 11, 13);
    stacked.addToPile(0, makeCard(H, 12), true);
    stacked.addToPile(0, makeCard(H, 13), true);
    EXPECT_NE(faceDown.canonicalHash(), stacked.canonicalHash());
}

TEST(PositionTest, DrawThreeHashJoinsTheWastesThatTapsAloneLeadBetween) {
    // Seven cards in the stock and waste; `drawn` of them in the waste.
    auto build = [](int drawn) {
        Position position = withFoundations(13, 13, 13, 5);
        position.setDraw3(true);
        std::array<Card, 7> talon{};
        for (int i = 0; i < 7; ++i) {
            talon[static_cast<std::size_t>(i)] = makeCard(S, 13 - i);
        }
        position.setTalon(talon.data(), drawn, talon.data() + drawn, 7 - drawn);
        return position;
    };
    // From an empty waste the taps bring 3, 6 and all 7 cards; from any of those the turn-over
    // brings the empty waste back.
    for (int drawn : {3, 6, 7}) {
        EXPECT_EQ(build(drawn).canonicalHash(), build(0).canonicalHash()) << drawn;
    }
    // A waste of one card is reached only by playing from the waste: its own position.
    for (int drawn : {1, 2, 4, 5}) {
        EXPECT_NE(build(drawn).canonicalHash(), build(0).canonicalHash()) << drawn;
    }
}

// The same piles, stock and foundations, built afresh card by card.
Position rebuilt(const Position& from) {
    Position position;
    position.setDraw3(from.isDraw3());
    for (int suit = 0; suit < 4; ++suit) {
        position.setFoundation(suit, from.foundationHeight(suit));
    }
    for (int pile = 0; pile < Position::kTableauCount; ++pile) {
        for (int index = 0; index < from.pileSize(pile); ++index) {
            position.addToPile(pile, from.pileCard(pile, index), index >= from.faceDownCount(pile));
        }
    }
    std::array<Card, Position::kTalonCapacity> talon{};
    const int count = from.wasteCount() + from.stockCount();
    for (int i = 0; i < count; ++i) {
        talon[static_cast<std::size_t>(i)] = from.talonCard(i);
    }
    position.setTalon(talon.data(), from.wasteCount(), talon.data() + from.wasteCount(),
                      from.stockCount());
    return position;
}

TEST(PositionTest, HashAfterEveryKindOfMoveEqualsTheHashOfTheSamePositionBuiltAfresh) {
    // Random games through every move the table takes (draws, turn-overs, runs, cards to and
    // from the foundations, the automatic moves after them): the hash kept across the moves must
    // be the one a fresh position of the same cards has.
    for (const bool draw3 : {false, true}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            Position position = Position::fromSeed(seed, draw3);
            std::uint32_t random = seed * 2654435761u;
            for (int turn = 0; turn < 300; ++turn) {
                position.canonicalHash();
                std::vector<Move> legal{Move{}};
                for (int card = 0; card < 52; ++card) {
                    for (const int from : {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13}) {
                        for (const int to : {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13}) {
                            const Move move = place(static_cast<Card>(card), from, to);
                            if (Position(position).apply(move)) {
                                legal.push_back(move);
                            }
                        }
                    }
                }
                random = random * 1664525u + 1013904223u;
                ASSERT_TRUE(position.apply(legal[(random >> 8) % legal.size()]));
                ASSERT_EQ(position.canonicalHash(), rebuilt(position).canonicalHash())
                    << "seed " << seed << " draw3 " << draw3 << " turn " << turn << "\n"
                    << position.text();
            }
        }
    }
}

} // namespace
