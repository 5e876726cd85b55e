#pragma once

// The suspended game's record: the JSON text under the store's "pause" key that carries a game
// across the end of the process and across the new scene of a screen-size change.
//
// The writer formats the text itself, one line without white space, in a fixed key order:
//
//   {"lines":[L0,..,L6],"homecells":[H0,..,H3],"deck":D,"opened":O,
//    "sc_time":T,"historyCount":N,"draw3":B,"clear":C}
//
// where each pile is "[]" or "[" card records joined by "," "]", bottom card first, and a card is
// {"suit":S,"val":V,"side":F} with ,"history":[{"k":K,"v":P},...] before the "}" when it has
// history. The reader takes values the lenient way the format has always been read: a missing
// member or one of another type reads as 0, a flag is true only for exactly 1, "history" counts
// only when it is an array. On top of that it refuses a record it cannot rebuild a sound game
// from; a record the writer wrote always passes.
//
// No engine dependency: the scene (game/GameSceneSuspend.cpp) turns cards into records and back.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SuspendedGame {

// One card: suit 0..3, value 1..13, side (true while it lies face down, as on the card), and its
// move history (move number -> the pile it came from, or 14 when it was turned face up then).
struct CardRecord {
    int suit = 0;
    int val = 0;
    bool side = false;
    std::map<int, int> history;

    bool operator==(const CardRecord&) const = default;
};

// A pile, bottom card first.
using PileRecord = std::vector<CardRecord>;

struct Record {
    std::array<PileRecord, 7> lines;     // tableau piles 0..6
    std::array<PileRecord, 4> homecells; // foundations 10..13
    PileRecord deck;                     // the stock, 9
    PileRecord opened;                   // the waste, 8
    float sc_time = 0;
    int historyCount = 0;
    bool draw3 = false;
    bool clear = false;

    bool operator==(const Record&) const = default;
};

// The writer's pieces, so that the scene writes its cards through the same formatting.
// A card record.
std::string cardText(int suit, int val, bool side, const std::map<int, int>& history);
// A pile array from card records, in pile order.
std::string pileText(const std::vector<std::string>& cardTexts);
// The whole record from its pile arrays and values.
std::string recordText(const std::array<std::string, 7>& lines,
                       const std::array<std::string, 4>& homecells, const std::string& deck,
                       const std::string& opened, float sc_time, int historyCount, bool draw3,
                       bool clear);
// The text of a whole record, made from the pieces above.
std::string write(const Record& record);

struct ReadResult {
    // The game to rebuild; empty when the text is refused.
    std::optional<Record> record;
    // Why the text was refused, or which value was replaced by a sound one; empty when the text
    // was read as it stands.
    std::string problem;
};

// Reads a stored text. It is refused unless it parses, "lines" and "homecells" hold at least 7
// and 4 piles, every pile read is an array of cards of suits 0..3 and values 1..13, no card is
// there twice, every history entry names a pile or 14, and (unless the game is won, when cards
// may already have flown off) all 52 cards are there. A negative or non-finite time reads as 0, a
// move counter outside 0..kMaxHistoryCount as the nearest bound.
ReadResult read(std::string_view text);

// Far beyond any real game, and low enough that counting on from it never overflows.
inline constexpr int kMaxHistoryCount = 1'000'000'000;

} // namespace SuspendedGame
