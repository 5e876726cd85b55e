#pragma once

// Playing the table through real touches, for the tests of touch, undo, automatic moves, the win
// and the suspended game: the legal moves of a table, taps and drags at the cards' visible places,
// waiting for the animations to end, and snapshots of the piles and the cards' places to compare
// positions by.

#include "TableFixture.h"
#include "engine/base/Geometry.h"
#include "store/SettingsKeys.h"

#include <map>
#include <string>
#include <vector>

namespace table_testing {

// One legal move of the table, made through a real touch: a tap on the stock, a tap on a card
// that has somewhere to go, or a drag onto a pile that takes the card.
struct Move {
    enum Kind { Stock, Tap, Drag } kind = Stock;
    CardSprite* card = nullptr;
    int target = -1;
};

inline std::vector<Move> legalMoves(GameScene& table, bool turnWaste) {
    std::vector<Move> moves;
    if (!table.getDeck().empty() || (turnWaste && !table.getOpened().empty())) {
        moves.push_back({});
    }
    std::vector<CardSprite*> movable;
    if (!table.getOpened().empty()) {
        movable.push_back(table.getOpened().back());
    }
    for (const CardList& pile : table.getLines()) {
        for (CardSprite* card : pile) {
            if (table.chkCanStartMove(card)) {
                movable.push_back(card);
            }
        }
    }
    for (const CardList& pile : table.getHomecells()) {
        if (!pile.empty()) {
            movable.push_back(pile.back());
        }
    }
    for (CardSprite* card : movable) {
        long count = 1;
        for (CardSprite* c = table.getNextCard(card); c; c = table.getNextCard(c)) {
            ++count;
        }
        const int tapTarget = table.autoTarget(card, count);
        if (tapTarget >= 0 && tapTarget != card->getLine()) {
            moves.push_back({Move::Tap, card, tapTarget});
        }
        for (int line = kFirstTableauLine; line <= kLastHomecellLine; ++line) {
            const bool foundation = isHomecell(line);
            if ((!isTableau(line) && !foundation) || line == card->getLine() ||
                (foundation && count != 1) || !table.chkCanMoveTo(card, line)) {
                continue;
            }
            moves.push_back({Move::Drag, card, line});
        }
    }
    return moves;
}

class PlayFixture : public TableFixture {
public:
    // Steps until every card has come to rest; fails after `limit` seconds.
    void settle(float limit = 30) {
        for (float t = 0; t < limit; t += kFrame) {
            if (table->isAtRest()) {
                return;
            }
            step();
        }
        ADD_FAILURE() << "the cards still move after " << limit << " s";
    }

    // A point of the card that no other card covers: the strip along its top edge while cards
    // lie on it in a tableau pile, else its centre.
    engine::Vec2 pointOn(const CardSprite* card) const {
        const engine::Rect box = card->getBoundingBox();
        const int line = card->getLine();
        if (isTableau(line) && table->getLines()[line].back() != card) {
            return engine::Vec2(box.getMidX(), box.getMaxY() - 4);
        }
        return engine::Vec2(box.getMidX(), box.getMidY());
    }

    void tap(engine::Vec2 p) {
        touchBegin(p);
        step();
        touchEnd(p);
    }
    void tap(const CardSprite* card) { tap(pointOn(card)); }
    void tapStock() { tap(table->getChildByTag(GameScene::kStockTapAreaTag)->getPosition()); }

    // Picks the card up at its visible point, moves its centre to `centre` in a few steps and
    // lifts the finger there.
    void drag(const CardSprite* card, engine::Vec2 centre) {
        const engine::Vec2 start = pointOn(card);
        const engine::Vec2 end = start + (centre - card->getPosition());
        touchBegin(start);
        for (int i = 1; i <= 4; ++i) {
            step();
            touchMove(start + (end - start) * (static_cast<float>(i) / 4));
        }
        step();
        touchEnd(end);
    }
    // Makes the move through its touch.
    void make(const Move& move) {
        switch (move.kind) {
        case Move::Stock:
            tapStock();
            break;
        case Move::Tap:
            tap(move.card);
            break;
        case Move::Drag:
            drag(move.card, dropPointFor(move.target));
            break;
        }
    }

    // A centre at which a dropped card lands on pile `line` (a tableau pile or a foundation).
    engine::Vec2 dropPointFor(int line) const {
        const engine::Vec2 base = table->getLinePos(line);
        return isTableau(line) ? engine::Vec2(base.x, base.y - 2 * table->getFaceUpOffset()) : base;
    }

    // Restarts the table with settings written first (draw mode, sound, automatic moves).
    void restartWith(bool draw3, bool sound = true, bool automove = true) {
        SettingsKeys::write(SettingsKeys::draw3, draw3);
        SettingsKeys::write(SettingsKeys::enablesound, sound);
        SettingsKeys::write(SettingsKeys::enableautomove, automove);
        SettingsKeys::flush();
        startScene();
    }

    // The piles, sides and places of every card.
    struct Snapshot {
        std::string piles;
        std::map<std::string, engine::Vec2> places;
    };
    Snapshot snapshot() const {
        Snapshot shot{tableText(), {}};
        for (int line : kAllLines) {
            for (const auto& card : *table->pileForLine(line)) {
                shot.places[codeOf(card, false)] = card->getPosition();
            }
        }
        return shot;
    }
    // Empty when the table matches the snapshot; otherwise what differs.
    std::string differences(const Snapshot& expected) const {
        const Snapshot now = snapshot();
        if (now.piles != expected.piles) {
            return "piles:\n" + now.piles + "expected:\n" + expected.piles;
        }
        std::string out;
        for (const auto& [code, place] : expected.places) {
            const engine::Vec2 at = now.places.at(code);
            if (std::abs(at.x - place.x) > 0.01f || std::abs(at.y - place.y) > 0.01f) {
                out += code + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                       "), expected (" + std::to_string(place.x) + ", " + std::to_string(place.y) +
                       ")\n";
            }
        }
        return out;
    }

    // The automatic-move sounds among the files played since the last call, in order.
    std::vector<std::string> takeAutoMoveSounds() {
        std::vector<std::string> out;
        for (const std::string& file : takePlayedSounds()) {
            if (file.find("button25") != std::string::npos) {
                out.push_back(file);
            }
        }
        return out;
    }
};

} // namespace table_testing
