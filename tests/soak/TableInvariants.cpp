/*
 * Checks a game table against the rules of its piles and move records, and takes snapshots of it
 * for comparison. The check walks the piles once, notes which cards and move numbers it meets,
 * hands tableau and foundation piles to their own helpers, and weighs the totals at the end. One
 * kind of snapshot holds histories, counter and clock and is compared field by field; the other is
 * a compact key of cards and sides that can be turned back into text. Both kinds follow the order
 * of kAllLines, so those of two tables line up.
 */
#include "TableInvariants.h"

#include "game/CardSprite.h"
#include "game/GameScene.h"
#include "game/Lines.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace soak {
namespace {

// A play time read back from the record or kept by a new table's timer may differ by one tick.
constexpr float kTick = 0.1f;

const CardList& pileOf(const GameScene& table, int line) {
    if (isTableau(line)) {
        return table.getLines()[static_cast<std::size_t>(line)];
    }
    if (isHomecell(line)) {
        return table.getHomecells()[homecellIndex(line)];
    }
    // Any number other than kDeckLine ends at the waste here, so callers must pass a line of
    // kAllLines.
    return line == kDeckLine ? table.getDeck() : table.getOpened();
}

std::string pileName(int line) {
    return line == kOpenedLine ? "waste" : line == kDeckLine ? "stock" : std::to_string(line);
}

// Must be asked before a card's suit and value serve as indices: tableFaults has 4 rows by 14
// columns for them.
bool isPlayingCard(const CardSprite& card) {
    return card.getSuit() >= Diamond && card.getSuit() <= Spade && card.getVal() >= 1 &&
           card.getVal() <= 13;
}

std::string textOf(const CardSprite& card) {
    return cardText(card.getSuit(), card.getVal(), card.getSide());
}

// Foundation `line`: its suit from the ace up.
void checkFoundation(const CardList& pile, int line, std::vector<std::string>& faults) {
    const int suit = line - kFirstHomecellLine;
    for (std::size_t i = 0; i < pile.size(); ++i) {
        const CardSprite& card = *pile[i];
        // The card at index i must have value i + 1. With c1 c3, the three at index 1 fails, where
        // a two was due, and is reported at height 2; later cards are still judged by their own
        // index.
        if (card.getSuit() != suit || card.getVal() != static_cast<int>(i) + 1) {
            faults.push_back(pileName(line) + ": " + textOf(card) + " at height " +
                             std::to_string(i + 1) + " of the foundation of suit " +
                             std::to_string(suit));
        }
        if (card.getSide()) {
            faults.push_back(pileName(line) + ": " + textOf(card) + " lies face down");
        }
    }
}

void checkTableau(const CardList& pile, int line, std::vector<std::string>& faults) {
    if (pile.empty()) {
        return;
    }
    std::size_t firstUp = 0;
    // Hidden cards are not compared with one another or with the first face-up card: in [c4] h8 s7
    // firstUp is 1, and the first pair looked at is h8 and s7.
    while (firstUp < pile.size() && pile[firstUp]->getSide()) {
        ++firstUp;
    }
    if (firstUp == pile.size()) {
        faults.push_back(pileName(line) + ": the top card " + textOf(*pile.back()) +
                         " lies face down");
        return;
    }
    // Colour is the parity of the suit number: d 0 and h 2 are red, c 1 and s 3 black, so an even
    // sum means one colour. h8 and s7 give 5, and 8 = 7 + 1, which is right; h8 and d7 give 2, a
    // fault.
    for (std::size_t i = firstUp + 1; i < pile.size(); ++i) {
        const CardSprite& below = *pile[i - 1];
        const CardSprite& card = *pile[i];
        // A face-down card beyond firstUp is reported for its side alone, not also for its colour
        // and value.
        if (card.getSide()) {
            faults.push_back(pileName(line) + ": " + textOf(card) + " lies face down on " +
                             textOf(below));
        } else if ((below.getSuit() + card.getSuit()) % 2 == 0 ||
                   below.getVal() != card.getVal() + 1) {
            faults.push_back(pileName(line) + ": " + textOf(card) + " does not go on " +
                             textOf(below));
        }
    }
}

} // namespace

std::string cardText(int suit, int val, bool faceDown) {
    static constexpr char kLetters[] = {'d', 'c', 'h', 's'};
    // Also called for cards that isPlayingCard has refused, so a suit without a letter is written
    // as a number: suit 7, value 3 gives ?7:3 instead of a read past the array.
    const std::string code = (suit >= 0 && suit < 4 ? std::string(1, kLetters[suit])
                                                    : "?" + std::to_string(suit) + ":") +
                             std::to_string(val);
    return faceDown ? "[" + code + "]" : code;
}

std::vector<std::string> tableFaults(const GameScene& table) {
    std::vector<std::string> faults;
    const int moves = table.getHistoryCount();
    if (moves < 0) {
        faults.push_back("the move counter is " + std::to_string(moves));
    }
    // Checked at every frame: plain arrays, and text only for a fault.
    std::array<std::array<bool, 14>, 4> seen{};
    std::size_t distinct = 0;
    // One flag per move number below the counter; a negative counter, already reported, gives an
    // empty vector instead of a huge size.
    std::vector<char> keys(static_cast<std::size_t>(std::max(moves, 0)), 0);
    std::vector<int> beyondKeys;
    std::size_t recorded = 0;
    std::size_t cards = 0;
    for (int line : kAllLines) {
        const CardList& pile = pileOf(table, line);
        if (table.isClear() && !isHomecell(line) && !pile.empty()) {
            faults.push_back(pileName(line) + ": holds " + std::to_string(pile.size()) +
                             " cards after the win");
        }
        for (const auto& card : pile) {
            ++cards;
            if (!isPlayingCard(*card)) {
                faults.push_back(pileName(line) + ": " + textOf(*card) + " is no playing card");
                // Suit and value could index outside seen. The card stays counted in cards but not
                // in distinct, so on a table not yet won the 52-card check fails as well.
                continue;
            }
            bool& once = seen[static_cast<std::size_t>(card->getSuit())]
                             [static_cast<std::size_t>(card->getVal())];
            if (once) {
                faults.push_back(pileName(line) + ": " + textOf(*card) + " is on the table twice");
            } else {
                once = true;
                ++distinct;
            }
            if (card->getLine() != line) {
                faults.push_back(pileName(line) + ": " + textOf(*card) + " names line " +
                                 std::to_string(card->getLine()));
            }
            if (line == kDeckLine && !card->getSide()) {
                faults.push_back("stock: " + textOf(*card) + " lies face up");
            }
            if (line == kOpenedLine && card->getSide()) {
                faults.push_back("waste: " + textOf(*card) + " lies face down");
            }
            for (const auto& [k, v] : card->getHistory()) {
                if (k >= 0 && k < moves) {
                    // Counted before the flag is set, and only once, since several cards can carry
                    // the number of one move.
                    recorded += keys[static_cast<std::size_t>(k)] ? 0 : 1;
                    keys[static_cast<std::size_t>(k)] = 1;
                } else if (std::find(beyondKeys.begin(), beyondKeys.end(), k) == beyondKeys.end()) {
                    // Numbers below 0 land here too. Each is kept once, so that the size of the
                    // list is a count of moves.
                    beyondKeys.push_back(k);
                }
                if (!isPileLine(v) && v != kTurnedUp) {
                    faults.push_back(pileName(line) + ": " + textOf(*card) + " records line " +
                                     std::to_string(v) + " at move " + std::to_string(k));
                }
            }
        }
        if (isTableau(line)) {
            checkTableau(pile, line, faults);
        } else if (isHomecell(line)) {
            checkFoundation(pile, line, faults);
        }
    }
    // A won table may be losing its cards, and their histories with them, so neither the card
    // count nor the move records can be demanded.
    if (table.isClear()) {
        return faults;
    }
    // Both numbers are needed: one card missing and another doubled still make 52 cards, but only
    // 51 distinct.
    if (cards != 52 || distinct != 52) {
        faults.push_back("the piles hold " + std::to_string(cards) + " cards, " +
                         std::to_string(distinct) + " of them distinct");
    }
    // Every move leaves entries under its number in the cards it concerned, and undo takes them
    // away: the numbers left are the moves not undone.
    if (recorded == keys.size() && beyondKeys.empty()) {
        return faults;
    }
    std::string unrecorded;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!keys[k]) {
            unrecorded += " " + std::to_string(k);
        }
    }
    std::sort(beyondKeys.begin(), beyondKeys.end());
    std::string beyond;
    for (int k : beyondKeys) {
        beyond += " " + std::to_string(k);
    }
    faults.push_back("the move counter is " + std::to_string(moves) + " but " +
                     std::to_string(recorded + beyondKeys.size()) + " moves are recorded" +
                     (unrecorded.empty() ? "" : "; none recorded for move" + unrecorded) +
                     (beyond.empty() ? "" : "; moves recorded past the counter:" + beyond));
    return faults;
}

std::string pilesKey(const GameScene& table) {
    std::string key;
    key.reserve(52 + kAllLines.size());
    for (int line : kAllLines) {
        for (const auto& card : pileOf(table, line)) {
            key += static_cast<char>(card->getSuit() * 16 + card->getVal() +
                                     (card->getSide() ? 64 : 0));
        }
        key += '|';
    }
    return key;
}

std::string pilesKeyText(const std::string& key) {
    std::string text;
    std::size_t pile = 0;
    text += pileName(kAllLines[pile]) + ":";
    for (char c : key) {
        if (c == '|') {
            text += "\n";
            if (++pile < kAllLines.size()) {
                text += pileName(kAllLines[pile]) + ":";
            }
            continue;
        }
        // The side is worth 64 and the suit 16: a face-down h12 is 2 * 16 + 12 + 64 = 108; 108 &
        // 63 = 44 gives suit 2, and 108 % 16 gives 12.
        const int code = static_cast<unsigned char>(c);
        text += " " + cardText((code & 63) / 16, code % 16, (code & 64) != 0);
    }
    return text;
}

TableState captureState(const GameScene& table) {
    TableState state;
    state.moves = table.getHistoryCount();
    state.draw3 = table.isDraw3();
    state.clear = table.isClear();
    state.time = table.getPlayTime();
    if (state.clear) {
        // The pile text stays empty, so two won tables agree on it whatever cards they still show.
        return state;
    }
    for (int line : kAllLines) {
        state.piles += pileName(line) + ":";
        for (const auto& card : pileOf(table, line)) {
            state.piles += " " + textOf(*card);
            for (const auto& [k, v] : card->getHistory()) {
                state.piles += "," + std::to_string(k) + ">" + std::to_string(v);
            }
        }
        state.piles += "\n";
    }
    return state;
}

std::vector<std::string> stateDifferences(const TableState& saved, const TableState& rebuilt) {
    std::vector<std::string> out;
    if (rebuilt.piles != saved.piles) {
        out.push_back("the piles differ; rebuilt:\n" + rebuilt.piles + "saved:\n" + saved.piles);
    }
    if (rebuilt.moves != saved.moves) {
        out.push_back("the move counter is " + std::to_string(rebuilt.moves) + ", saved " +
                      std::to_string(saved.moves));
    }
    if (rebuilt.draw3 != saved.draw3) {
        out.push_back(std::string("the draw mode is ") + (rebuilt.draw3 ? "three" : "one") +
                      ", saved " + (saved.draw3 ? "three" : "one"));
    }
    if (rebuilt.clear != saved.clear) {
        out.push_back(std::string("the table is ") + (rebuilt.clear ? "won" : "not won") +
                      ", saved " + (saved.clear ? "won" : "not won"));
    }
    // The 1e-3 leaves room for float rounding when the clocks are a whole tick apart; the negated
    // <= also reports a NaN.
    if (!(std::fabs(rebuilt.time - saved.time) <= kTick + 1e-3f)) {
        out.push_back("the clock shows " + std::to_string(rebuilt.time) + " s, saved " +
                      std::to_string(saved.time) + " s");
    }
    return out;
}

} // namespace soak
