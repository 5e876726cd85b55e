/*
 * Checks how a suspended game is turned into JSON text and back, and which texts the reader takes,
 * mends or refuses. Most tests start from one full 52-card record, write it, change a single piece
 * of the text and read the result. The reader has three outcomes: a record with no problem, a
 * mended record with a problem, and no record with a problem. Two tables of cases drive the
 * parameterised tests, and their edits match the writer's output character by character, so a
 * change to the written form or to the sample record must be carried into those strings too.
 */
#include "store/SuspendedGame.h"

#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using SuspendedGame::CardRecord;
using SuspendedGame::Record;

// A sound game of all 52 cards: the tableau as dealt, a few cards home, the rest split between
// the stock and the waste, some with history.
Record soundGame() {
    // The order in which cards are dealt here fixes the literals used further down. Pile 6 starts
    // at index 21, which is suit 1, value 11, the card spelled out in kCard6; a different fill
    // order would leave the edits without their text.
    Record game;
    std::vector<CardRecord> cards;
    for (int suit = 0; suit < 4; ++suit) {
        for (int val = 2; val <= 13; ++val) {
            cards.push_back({suit, val, true, {}});
        }
    }
    // The aces go straight home, so the list above starts at value 2 and holds 48 cards. Together
    // they make each of the 52 cards appear exactly once, which the reader demands of a game that
    // is not won.
    for (int suit = 0; suit < 4; ++suit) {
        game.homecells[static_cast<std::size_t>(suit)].push_back({suit, 1, false, {{4, 3}}});
    }
    // Runs on through both loops below, so no card is used twice. The seven piles take 1 + 2 + ...
    // + 7 = 28 cards, leaving 20 for the stock and the waste.
    std::size_t next = 0;
    for (std::size_t line = 0; line < 7; ++line) {
        for (std::size_t n = 0; n <= line; ++n) {
            game.lines[line].push_back(cards[next++]);
        }
        // A side of true means face down, written as 1; only the last card of each pile is turned
        // up.
        game.lines[line].back().side = false;
    }
    // Written out, this is exactly kHistory2, and the refusal cases edit its second entry.
    game.lines[2].back().history = {{0, 9}, {7, 14}};
    while (next < cards.size()) {
        CardRecord card = cards[next++];
        // The index has already moved on, so it runs from 29 to 48 here. The multiples of three,
        // 30 to 48, send 7 cards face up to the waste, and the other 13 stay face down in the
        // stock.
        if (next % 3 == 0) {
            card.side = false;
            card.history = {{static_cast<int>(next), 9}};
            game.opened.push_back(card);
        } else {
            game.deck.push_back(card);
        }
    }
    game.sc_time = 65.5f;
    game.historyCount = 30;
    return game;
}

// The text with the first `from` replaced by `to`; fails the test when `from` is not there.
std::string edited(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The text
    // then comes back unchanged, and the test is already marked as failed.
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) {
        return text;
    }
    std::string out = text;
    out.replace(at, from.size(), to);
    return out;
}

// Pins the text byte for byte: member order, no spaces, flags as 0 or 1, six decimals for the
// time, and no "history" member for a card without one.
TEST(SuspendedGameTest, PilesAndValuesAreWrittenInTheirFixedForm) {
    // A face-down five of suit 1 under a face-up king of suit 2 that came from the waste at move 3.
    const std::string five = SuspendedGame::cardText(1, 5, true, {});
    const std::string king = SuspendedGame::cardText(2, 13, false, {{3, 8}});
    EXPECT_EQ(SuspendedGame::pileText({five, king}),
              "[{\"suit\":1,\"val\":5,\"side\":1},{\"suit\":2,\"val\":13,\"side\":0,"
              "\"history\":[{\"k\":3,\"v\":8}]}]");
    EXPECT_EQ(SuspendedGame::pileText({}), "[]");
    // Entries in ascending order of their move, whatever order they came in.
    EXPECT_EQ(
        SuspendedGame::cardText(0, 1, false, {{7, 14}, {2, 6}}),
        "{\"suit\":0,\"val\":1,\"side\":0,\"history\":[{\"k\":2,\"v\":6},{\"k\":7,\"v\":14}]}");

    const std::array<std::string, 7> lines{"[]", "[]", "[]", "[]", "[]", "[]", "[]"};
    const std::array<std::string, 4> homes{"[]", "[]", "[]", "[]"};
    EXPECT_EQ(SuspendedGame::recordText(lines, homes, "[]", "[]", 65.5f, 12, false, false),
              "{\"lines\":[[],[],[],[],[],[],[]],\"homecells\":[[],[],[],[]],\"deck\":[],"
              "\"opened\":[],\"sc_time\":65.500000,\"historyCount\":12,\"draw3\":0,\"clear\":0}");
    // "[A]" and "[B]" are not JSON cards. They show that the pile texts are put in as they are,
    // and that the stock and the waste do not change places.
    EXPECT_EQ(SuspendedGame::recordText(lines, homes, "[A]", "[B]", 12.3f, 0, true, true),
              "{\"lines\":[[],[],[],[],[],[],[]],\"homecells\":[[],[],[],[]],\"deck\":[A],"
              "\"opened\":[B],\"sc_time\":12.300000,\"historyCount\":0,\"draw3\":1,\"clear\":1}");
}

// Compares both the record and its text, so a member lost by the writer and the reader alike would
// still show up as a difference from the original game.
TEST(SuspendedGameTest, WhatTheWriterWritesReadsBackTheSame) {
    Record game = soundGame();
    for (bool draw3 : {false, true}) {
        game.draw3 = draw3;
        const std::string text = SuspendedGame::write(game);
        const SuspendedGame::ReadResult result = SuspendedGame::read(text);
        ASSERT_TRUE(result.record) << result.problem;
        EXPECT_EQ(result.problem, "");
        EXPECT_EQ(*result.record, game);
        EXPECT_EQ(SuspendedGame::write(*result.record), text);
    }
    // 12.3 s goes out with six decimals and comes back as the same float.
    game.sc_time = 12.3f;
    EXPECT_EQ(SuspendedGame::read(SuspendedGame::write(game)).record->sc_time, 12.3f);
}

// A time finer than the writer's six decimals reads as the time those decimals give, so a game
// read, written and read again is the same game.
TEST(SuspendedGameTest, ATimeFinerThanTheWriterKeepsReadsAsTheWrittenTime) {
    // The short times fall on either side of a rounding step: 0.0000004 is written as 0.000000, so
    // the first read must already give 0, and 15.9999996 is written as 16.000000. The last one has
    // more digits than a float can hold.
    for (const char* time : {"7.1399994", "0.0000004", "15.9999996", "123456.789123789"}) {
        const std::string text = edited(SuspendedGame::write(soundGame()), "\"sc_time\":65.500000",
                                        std::string("\"sc_time\":") + time);
        const SuspendedGame::ReadResult first = SuspendedGame::read(text);
        ASSERT_TRUE(first.record) << first.problem;
        const std::string written = SuspendedGame::write(*first.record);
        const SuspendedGame::ReadResult again = SuspendedGame::read(written);
        ASSERT_TRUE(again.record) << again.problem;
        EXPECT_EQ(again.record->sc_time, first.record->sc_time) << time;
        EXPECT_EQ(SuspendedGame::write(*again.record), written) << time;
    }
}

// One row of the value rules: the edit made to the sound game's text, and what the record read
// from it must then show.
struct ValueCase {
    const char* name;
    std::string from;
    std::string to;
    std::function<void(const Record&)> check;
};

// Carries no state; each row builds its own text from a new sound game.
class ValueRuleTest : public ::testing::TestWithParam<ValueCase> {};

// Missing members and members of another type read as 0, flags only count for exactly 1, a
// number is cut to its whole part, and "history" only counts when it is an array.
TEST_P(ValueRuleTest, ReadsAsTheRulesSay) {
    const ValueCase& c = GetParam();
    const std::string text = edited(SuspendedGame::write(soundGame()), c.from, c.to);
    const SuspendedGame::ReadResult result = SuspendedGame::read(text);
    // The checks look inside the record, so the test has to stop here when there is none.
    ASSERT_TRUE(result.record) << result.problem << "\n" << text;
    c.check(*result.record);
}

// The first card of pile 6 as the sound game writes it (face down, no history), and the face-up
// card of pile 2 with its history.
const std::string kCard6 = "{\"suit\":1,\"val\":11,\"side\":1}";
const std::string kHistory2 = "\"history\":[{\"k\":0,\"v\":9},{\"k\":7,\"v\":14}]";

// The rows copy kCard6 and kHistory2, so the table must stand after them: objects in one source
// file are initialised in the order they are defined. Edits to kCard6 keep it suit 1, value 11, so
// the 52 cards still add up and only the rule in question is tested. In the row with an eighth
// pile, the surplus pile holds a card of suit 9, which is never held against the game.
const ValueCase kValueCases[] = {
    {"Draw3TwoIsDrawOne", "\"draw3\":0", "\"draw3\":2",
     [](const Record& r) { EXPECT_FALSE(r.draw3); }},
    {"Draw3OneIsDrawThree", "\"draw3\":0", "\"draw3\":1",
     [](const Record& r) { EXPECT_TRUE(r.draw3); }},
    {"Draw3OnePointZeroIsDrawThree", "\"draw3\":0", "\"draw3\":1.0",
     [](const Record& r) { EXPECT_TRUE(r.draw3); }},
    {"Draw3TrueIsNotANumber", "\"draw3\":0", "\"draw3\":true",
     [](const Record& r) { EXPECT_FALSE(r.draw3); }},
    {"Draw3TextIsNotANumber", "\"draw3\":0", "\"draw3\":\"1\"",
     [](const Record& r) { EXPECT_FALSE(r.draw3); }},
    {"MissingClearIsNotWon", ",\"clear\":0", "", [](const Record& r) { EXPECT_FALSE(r.clear); }},
    {"CountIsCutToItsWholePart", "\"historyCount\":30", "\"historyCount\":12.9",
     [](const Record& r) { EXPECT_EQ(r.historyCount, 12); }},
    {"CountAsTextIsZero", "\"historyCount\":30", "\"historyCount\":\"30\"",
     [](const Record& r) { EXPECT_EQ(r.historyCount, 0); }},
    {"MissingCountIsZero", "\"historyCount\":30,", "",
     [](const Record& r) { EXPECT_EQ(r.historyCount, 0); }},
    {"WholeTimeIsATime", "\"sc_time\":65.500000", "\"sc_time\":7",
     [](const Record& r) { EXPECT_EQ(r.sc_time, 7.0f); }},
    {"TimeAsNullIsZero", "\"sc_time\":65.500000", "\"sc_time\":null",
     [](const Record& r) { EXPECT_EQ(r.sc_time, 0.0f); }},
    {"SideTwoIsFaceUp", kCard6, "{\"suit\":1,\"val\":11,\"side\":2}",
     [](const Record& r) { EXPECT_FALSE(r.lines[6].front().side); }},
    {"SideTrueIsFaceUp", kCard6, "{\"suit\":1,\"val\":11,\"side\":true}",
     [](const Record& r) { EXPECT_FALSE(r.lines[6].front().side); }},
    {"MissingSideIsFaceUp", kCard6, "{\"suit\":1,\"val\":11}",
     [](const Record& r) { EXPECT_FALSE(r.lines[6].front().side); }},
    {"SuitIsCutToItsWholePart", kCard6, "{\"val\":11,\"suit\":1.75,\"side\":1}",
     [](const Record& r) { EXPECT_EQ(r.lines[6].front().suit, 1); }},
    {"HistoryAsObjectIsNoHistory", kHistory2, "\"history\":{\"k\":0,\"v\":9}",
     [](const Record& r) { EXPECT_TRUE(r.lines[2].back().history.empty()); }},
    {"HistoryAsTextIsNoHistory", kHistory2, "\"history\":\"none\"",
     [](const Record& r) { EXPECT_TRUE(r.lines[2].back().history.empty()); }},
    {"EmptyHistoryIsNoHistory", kHistory2, "\"history\":[]",
     [](const Record& r) { EXPECT_TRUE(r.lines[2].back().history.empty()); }},
    {"EntryMembersOfAnotherTypeAreZero", kHistory2, "\"history\":[{\"k\":\"5\",\"v\":9},{}]",
     [](const Record& r) {
         // The text "5" reads as 0, giving move 0 with value 9. The empty entry is then move 0
         // with value 0 and replaces it, so one entry is left.
         EXPECT_EQ(r.lines[2].back().history, (std::map<int, int>{{0, 0}}));
     }},
    {"LaterEntryOfAMoveWins", kHistory2, "\"history\":[{\"k\":4,\"v\":9},{\"k\":4,\"v\":8}]",
     [](const Record& r) {
         EXPECT_EQ(r.lines[2].back().history, (std::map<int, int>{{4, 8}}));
     }},
    {"LongerListsKeepTheirFirstPiles", "]],\"homecells\"", "],[{\"suit\":9}]],\"homecells\"",
     [](const Record& r) { EXPECT_EQ(r.lines[6].size(), 7u); }},
    {"LastOfTwoEqualKeysWins", "\"draw3\":0", "\"draw3\":0,\"draw3\":1",
     [](const Record& r) { EXPECT_TRUE(r.draw3); }},
};

INSTANTIATE_TEST_SUITE_P(Values, ValueRuleTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) {
                             // The names become part of the test names, which GoogleTest requires
                             // to be unique within the suite.
                             return test_support::caseName(info.index, info.param.name);
                         });

// Values no game can have are replaced by sound ones, and said so.
TEST(SuspendedGameTest, ImpossibleTimeAndCountReadAsTheNearestSoundValue) {
    const std::string text = SuspendedGame::write(soundGame());
    struct Case {
        std::string from, to;
        float time;
        int count;
    };
    // Each case spoils one value and expects the other to stay at 65.5 or 30. A time too large for
    // a float becomes 0 rather than a maximum, while a count that is too large stops at
    // kMaxHistoryCount.
    for (const Case& c : {Case{"\"sc_time\":65.500000", "\"sc_time\":-3.5", 0, 30},
                          Case{"\"sc_time\":65.500000", "\"sc_time\":1e300", 0, 30},
                          Case{"\"historyCount\":30", "\"historyCount\":-2", 65.5f, 0},
                          Case{"\"historyCount\":30", "\"historyCount\":99999999999", 65.5f,
                               SuspendedGame::kMaxHistoryCount},
                          Case{"\"historyCount\":30", "\"historyCount\":-1e300", 65.5f, 0}}) {
        SCOPED_TRACE(c.to);
        const SuspendedGame::ReadResult result = SuspendedGame::read(edited(text, c.from, c.to));
        ASSERT_TRUE(result.record);
        // A mended record still carries a problem text, so a caller must look at the record, not
        // at the problem, to tell whether the game was accepted.
        EXPECT_NE(result.problem, "");
        EXPECT_EQ(result.record->sc_time, c.time);
        EXPECT_EQ(result.record->historyCount, c.count);
    }
}

// The cards of a won game fly off one by one, so its record may hold fewer than 52; its piles must
// still be sound.
TEST(SuspendedGameTest, AWonGameMayHoldFewerCardsButNotBrokenPiles) {
    // Two cards, the ace and two of suit 3, are enough once clear is set; without it the count of
    // 52 would apply.
    Record won;
    won.homecells[3] = {{3, 1, false, {}}, {3, 2, false, {{5, 0}}}};
    won.sc_time = 99.5f;
    won.historyCount = 120;
    won.clear = true;
    const std::string text = SuspendedGame::write(won);
    const SuspendedGame::ReadResult result = SuspendedGame::read(text);
    ASSERT_TRUE(result.record) << result.problem;
    EXPECT_EQ(*result.record, won);

    // Being won does not excuse missing pile lists, a card held twice (the two becomes a second
    // ace of suit 3), or a suit outside 0 to 3.
    EXPECT_FALSE(SuspendedGame::read("{\"sc_time\":99.5,\"historyCount\":120,\"clear\":1}").record);
    EXPECT_FALSE(SuspendedGame::read(edited(text, "\"val\":2", "\"val\":1")).record);
    EXPECT_FALSE(SuspendedGame::read(edited(text, "\"suit\":3", "\"suit\":5")).record);
}

// One row of the refusals: make receives the sound game's text and returns the text to be read, so
// a row may edit it, cut it or ignore it.
struct RefusalCase {
    const char* name;
    std::function<std::string(const std::string&)> make;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// A refusal needs both halves: no record, and a problem text that says why.
TEST_P(RefusalTest, IsRefusedWithAReason) {
    const std::string text = GetParam().make(SuspendedGame::write(soundGame()));
    const SuspendedGame::ReadResult result = SuspendedGame::read(text);
    EXPECT_FALSE(result.record) << text;
    EXPECT_NE(result.problem, "");
}

// The strings are captured by copy because the lambda is kept in the table and runs long after
// this call has returned. The edit therefore happens inside the running test, where a text that is
// not found counts against the right case.
auto replace(std::string from, std::string to) {
    return [from, to](const std::string& text) { return edited(text, from, to); };
}
// Ignores the sound game, for texts that share nothing with it.
auto fixed(std::string text) {
    return [text](const std::string&) { return text; };
}

// Card edits come in kinds that need different checks. Dropping or doubling kCard6 gives 51 or 53
// cards, but turning it into value 12 keeps 52, with one card twice and one absent, so counting
// alone would not notice. The huge suit is 2^32 + 1, which would pass for suit 1 if it were cut to
// 32 bits before the range check. In a history, 7, 15 and -1 are refused as piles, while the sound
// game itself uses 3, 9 and 14.
const RefusalCase kRefusals[] = {
    {"Empty", fixed("")},
    {"Cut", [](const std::string& t) { return t.substr(0, t.size() / 2); }},
    {"TrailingText", [](const std::string& t) { return t + "x"; }},
    {"NotAnObject", fixed("[1,2,3]")},
    {"NoPiles", fixed("{\"sc_time\":5,\"historyCount\":8}")},
    {"SixLines", replace("{\"lines\":[[", "{\"lines\":[")},
    {"LinesNotAnArray",
     [](const std::string& t) {
         // The piles are too long to spell out, so the text is cut at the next member's name. This
         // relies on the writer's fixed order: lines, homecells, deck, opened.
         const std::size_t end = t.find(",\"homecells\"");
         return "{\"lines\":{}" + t.substr(end);
     }},
    {"ThreeHomecells",
     replace("\"homecells\":[[{\"suit\":0,\"val\":1,\"side\":0,\"history\":[{\"k\":4,\"v\":3}]}],",
             "\"homecells\":[")},
    {"HomecellsNotAnArray",
     [](const std::string& t) {
         const std::size_t from = t.find("\"homecells\"");
         const std::size_t end = t.find(",\"deck\"");
         return t.substr(0, from) + "\"homecells\":7" + t.substr(end);
     }},
    {"PileNotAnArray", replace("{\"lines\":[[{\"suit\":0,\"val\":2,\"side\":0}]",
                               "{\"lines\":[{\"suit\":0,\"val\":2,\"side\":0}")},
    {"DeckNotAnArray",
     [](const std::string& t) {
         const std::size_t from = t.find("\"deck\"");
         const std::size_t end = t.find(",\"opened\"");
         return t.substr(0, from) + "\"deck\":null" + t.substr(end);
     }},
    {"ACardMissing", replace(kCard6 + ",", "")},
    {"ACardTwice", replace(kCard6, kCard6 + "," + kCard6)},
    {"ACardOfAnotherCardsFace", replace(kCard6, "{\"suit\":1,\"val\":12,\"side\":1}")},
    {"SuitFour", replace(kCard6, "{\"suit\":4,\"val\":11,\"side\":1}")},
    {"SuitMinusOne", replace(kCard6, "{\"suit\":-1,\"val\":11,\"side\":1}")},
    {"HugeSuit", replace(kCard6, "{\"suit\":4294967297,\"val\":11,\"side\":1}")},
    {"ValueZero", replace(kCard6, "{\"suit\":1,\"val\":0,\"side\":1}")},
    {"ValueFourteen", replace(kCard6, "{\"suit\":1,\"val\":14,\"side\":1}")},
    {"ACardNotAnObject", replace(kCard6, "11")},
    {"HistoryNamesPileSeven", replace("{\"k\":7,\"v\":14}", "{\"k\":7,\"v\":7}")},
    {"HistoryNamesPileFifteen", replace("{\"k\":7,\"v\":14}", "{\"k\":7,\"v\":15}")},
    {"HistoryNamesPileMinusOne", replace("{\"k\":7,\"v\":14}", "{\"k\":7,\"v\":-1}")},
};

INSTANTIATE_TEST_SUITE_P(Records, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) {
                             return test_support::caseName(info.index, info.param.name);
                         });

} // namespace
