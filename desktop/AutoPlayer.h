#pragma once

#include "engine/base/Geometry.h"
#include "game/Lines.h"
#include "solver/Solver.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GameScene;

namespace desktop {

// The player bot of `klondike --autoplay`. It plays the running table as a person would: it
// looks at the piles and where the cards lie, and acts only by touching the screen through the
// view's touch entry, or through a finger set in its place (a mouse, say), in surface pixels
// (taps on the stock, drags of cards and runs over several frames). Between moves it waits until no
// card moves, turns or has an animation pending.
//
// At its first move it asks the solver about the table; when the deal is winnable it plays the
// solver's moves, one by one, as long as the table stays where the solver expects it. Otherwise
// (or should the table go another way) it plays greedily. Its greedy choice, in this order: a card
// to its foundation; the face-up run of a pile that has face-down cards under it, onto another pile
// (the pile with most face-down cards first; a king goes to an empty pile only this way, when it
// uncovers something); a run moved so that the card under it can go home; the waste's top card onto
// the tableau; otherwise a draw. It never shuffles runs between piles for nothing, so it cannot go
// back and forth. It gives up (stuck) after a whole pass of the stock without a card going home,
// turning up or leaving the waste.
//
// The host calls `atFrameBoundary` before every frame. Everything is decided from the table's
// state and the frame count, so a fixed deal gives the same game on every run.
class AutoPlayer {
public:
    enum class Outcome { Playing, Won, Stuck };
    enum class Phase { Begin, Move, End };
    // Where the bot's touches go, in surface pixels from the top-left corner.
    using Finger = std::function<void(Phase phase, float x, float y)>;

    // The bot's own finger, apart from the mouse's and the play script's.
    static constexpr std::intptr_t kTouchId = -3;
    // Frames a drag takes from pressing to lifting the finger.
    static constexpr int kDragFrames = 8;

    void atFrameBoundary();
    // The solver's budget for the plan (default: the solver's own, which is partly time).
    void setSolverBudget(const solver::Budget& budget) { solverBudget = budget; }
    // Replaces the view's touch entry (the default) with `finger`, for example a mouse.
    void setFinger(Finger finger) { this->finger = std::move(finger); }

    Outcome getOutcome() const { return outcome; }
    bool isFinished() const { return outcome != Outcome::Playing; }
    // A touch has been chosen and not yet played to its end: the table must stay as it was seen
    // until the finger lifts (a host that acts on the table itself waits for this).
    bool hasTouchPending() const { return !steps.empty(); }
    // Every move chosen, in order: "draw", or "FROM.INDEX>TO CARD" with pile numbers and the
    // moved card's index in its pile ("3.4>6 h9"; the waste's top card is "8.top").
    const std::vector<std::string>& getMoves() const { return moves; }
    // The closing line about the table running now: "autoplay: won|stuck moves=N time=T", or
    // "stopped" while the bot was still playing.
    std::string resultLine() const;

private:
    struct Move {
        int from = kDeckLine; // the stock: a tap on it
        int index = -1;
        int to = kOpenedLine;
    };
    // What counts as getting on: cards home, cards face down, cards in stock and waste.
    struct Tally {
        int home = 0;
        int faceDown = 0;
        int stockAndWaste = 0;
        int history = 0;
    };
    struct FingerStep {
        Phase phase = Phase::Begin;
        engine::Vec2 world; // scene point, turned into pixels when it is played
    };

    void decide(GameScene& table);
    // The solver's next move, when there is a plan and the table is where it expects.
    std::optional<Move> plannedMove(GameScene& table);
    std::vector<Move> candidateMoves(GameScene& table) const;
    void play(GameScene& table, const Move& move);
    void judgeLastMove(const GameScene& table);
    void touch(Phase phase, engine::Vec2 world) const;
    static Tally tally(const GameScene& table);
    static std::string describe(const GameScene& table, const Move& move);

    Outcome outcome = Outcome::Playing;
    Finger finger; // empty: the view's touch entry
    std::vector<std::string> moves;
    std::deque<FingerStep> steps;
    // Set once a move is made, until the table has settled and the move has been judged.
    std::optional<Tally> beforeLastMove;
    // Moves that changed nothing since the last progress; they are not tried again.
    std::set<std::string> refused;
    // The solver's moves still to play, and the position the table should show before the next.
    solver::Budget solverBudget;
    bool planAsked = false;
    std::deque<solver::Move> plan;
    solver::Position planPosition;
    int stockTapsSinceProgress = 0;
    int movesSinceProgress = 0;
    int restlessFrames = 0;
    int wonFrames = 0;
};

} // namespace desktop
