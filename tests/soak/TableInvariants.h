#pragma once

// What must hold of a playing table at every frame, whatever has happened to it: the soak checks
// it after every frame and every touch. Also the table's state as the suspended-game record keeps
// it, to compare a table rebuilt from its record with the one that wrote it.

#include <string>
#include <vector>

class GameScene;

namespace soak {

// The table's faults, one line each ("stock: h3 lies face up"); empty when the table is sound:
//   - 52 distinct playing cards in the piles, each in the pile its line names;
//   - the stock face down, the waste face up;
//   - a tableau pile is face-down cards then a face-up run of alternating colours, each one
//     lower than the card under it, with a face-up top card;
//   - foundation 10 + s holds suit s from the ace up, without gaps;
//   - the move counter equals the moves recorded in the cards: their history keys are exactly
//     0 .. counter - 1, each value a pile number or the turned-up mark.
// A won table may have flown its cards off (or, resumed, show none): only its foundations may
// hold cards, each still from the ace up.
std::vector<std::string> tableFaults(const GameScene& table);

// "h12"; "[h12]" for a face-down card.
std::string cardText(int suit, int val, bool faceDown);

// The game as its record keeps it: every pile with each card's side and history, the counter,
// the mode and the win, and the play time apart (a rebuilt table's clock may be a tick off).
struct TableState {
    std::string piles; // one pile a line; no cards for a won game (a resumed one shows none)
    int moves = 0;
    bool draw3 = false;
    bool clear = false;
    float time = 0;
};
TableState captureState(const GameScene& table);
// What differs between `rebuilt` and `saved`, one line each; empty when they are the same game.
std::vector<std::string> stateDifferences(const TableState& saved, const TableState& rebuilt);

// The piles alone, with sides, as a short key cheap enough to take at every frame (what undo
// must restore), and the key as text, one pile a line.
std::string pilesKey(const GameScene& table);
std::string pilesKeyText(const std::string& key);

} // namespace soak
