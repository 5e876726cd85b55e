/*
 * Plays the running table by queued touches, at most one touch step per call of atFrameBoundary.
 * When the queue is empty and the table is at rest, judgeLastMove compares the table with the
 * tally taken before the last move, and then decide picks the next one, from the solver's plan if
 * there is one and otherwise from candidateMoves or the stock. play turns the choice into touch
 * steps, which later calls send through touch. The table is only read here; changes to it come
 * from its own handling of the touches, so a move counts as made only once the table's history
 * shows it.
 */
#include "desktop/AutoPlayer.h"

#include "app/GameLog.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "game/GameScene.h"
#include "game/Lines.h"
#include "game/TablePosition.h"
#include "solver/Solver.h"

#include <algorithm>
#include <cstdio>

namespace desktop {
namespace {

using game::kLogTag;
// After the win: frames for the table's 0.1-second win check to record it.
constexpr int kWinFrames = 12;
// A table that never comes to rest (two minutes of frames) is a fault, not a game to wait for.
constexpr int kRestlessLimit = 120 * 60;
// Moves in a row without progress after which the bot gives up whatever the stock holds.
constexpr int kMaxIdleMoves = 500;

// The last card sent home has landed.
bool foundationsStill(const GameScene& table) {
    // Only the top card of each pile is looked at; empty piles count as still.
    for (const CardList& pile : table.getHomecells()) {
        if (!pile.empty() && pile.back()->getMoving()) {
            return false;
        }
    }
    return true;
}

// Guards the places where the suit serves as an index: the foundation in fitsHome and the letter
// in cardCode.
bool isPlayingCard(const CardSprite& card) {
    return card.getSuit() >= Diamond && card.getSuit() <= Spade;
}

// The next card of its suit's foundation.
bool fitsHome(const GameScene& table, const CardSprite& card) {
    if (!isPlayingCard(card) || card.getSide()) {
        return false;
    }
    const CardList& home = table.getHomecells()[static_cast<std::size_t>(card.getSuit())];
    // A foundation is built from the ace up, so its size gives the value it holds: with five cards
    // it takes a 6, and when empty it takes an ace (value 1).
    return static_cast<int>(home.size()) == card.getVal() - 1;
}

// Suits are numbered with the colours alternating (diamond, club, heart, spade), so an odd sum
// means different colours: heart 2 and club 1 give 3 and fit, heart 2 and diamond 0 give 2 and do
// not. An empty pile takes a king only.
bool fitsPile(const CardList& pile, const CardSprite& card) {
    if (pile.empty()) {
        return card.getVal() == 13;
    }
    const CardSprite& top = *pile.back();
    return !top.getSide() && (top.getSuit() + card.getSuit()) % 2 == 1 &&
           top.getVal() == card.getVal() + 1;
}

// Index of the lowest face-up card; the pile's size when it has none.
std::size_t firstFaceUp(const CardList& pile) {
    // A set side means face down. As face-down cards lie under the face-up ones, the result is
    // also the number of face-down cards, which candidateMoves and tally rely on.
    std::size_t i = 0;
    while (i < pile.size() && pile[i]->getSide()) {
        ++i;
    }
    return i;
}

// Whether the cards from `index` up form a run that can be picked up together.
bool movableFrom(const CardList& pile, std::size_t index) {
    for (std::size_t i = index; i < pile.size(); ++i) {
        if (pile[i]->getSide()) {
            return false;
        }
        if (i > index && ((pile[i - 1]->getSuit() + pile[i]->getSuit()) % 2 == 0 ||
                          pile[i - 1]->getVal() != pile[i]->getVal() + 1)) {
            return false;
        }
    }
    // An index at or past the end skips the loop, so it is turned down here: an empty run cannot
    // be moved.
    return index < pile.size();
}

// The tableau pile that takes `card`, other than its own: a pile with cards first, an empty
// pile only for a king; -1 when none does.
int tableauTarget(const GameScene& table, const CardSprite& card, int from) {
    const auto& lines = table.getLines();
    int empty = -1;
    for (int t = kFirstTableauLine; t <= kLastTableauLine; ++t) {
        const CardList& pile = lines[static_cast<std::size_t>(t)];
        if (t == from || !fitsPile(pile, card)) {
            continue;
        }
        if (!pile.empty()) {
            return t;
        }
        // The first empty pile is only remembered, since a later pile with cards would still be
        // preferred.
        if (empty < 0) {
            empty = t;
        }
    }
    return empty;
}

std::string cardCode(const CardSprite& card) {
    static constexpr char kLetters[] = {'d', 'c', 'h', 's'};
    if (!isPlayingCard(card)) {
        return "?";
    }
    return kLetters[card.getSuit()] + std::to_string(card.getVal());
}

// Gives a reference into the table's own piles, so indexes found in it hold only until the table
// changes. The stock is not handled here; callers deal with kDeckLine first.
const CardList& pileOf(const GameScene& table, int line) {
    if (isHomecell(line)) {
        return table.getHomecells()[homecellIndex(line)];
    }
    return line == kOpenedLine ? table.getOpened()
                               : table.getLines()[static_cast<std::size_t>(line)];
}

// Where a finger can hold the card: the strip of it that shows when cards lie on it, else its
// middle.
engine::Vec2 grabPoint(const CardList& pile, std::size_t index) {
    const CardSprite& card = *pile[index];
    const engine::Rect box = card.getBoundingBox();
    if (index + 1 >= pile.size()) {
        return {box.getMidX(), box.getMidY()};
    }
    // Cards further up the pile lie at a lower y. If the next card is 30 units lower, the visible
    // strip is 30 high and the finger goes 15 below the card's upper edge.
    const float strip = card.getPosition().y - pile[index + 1]->getPosition().y;
    return {box.getMidX(), box.getMaxY() - strip / 2};
}

} // namespace

void AutoPlayer::atFrameBoundary() {
    if (isFinished()) {
        return;
    }
    GameScene* table = GameScene::running();
    if (!table) {
        return;
    }
    // Comes before the checks of the table: a drag under way has to run to its end, and the cards
    // it moves would not count as at rest.
    if (!steps.empty()) {
        touch(steps.front().phase, steps.front().world);
        steps.pop_front();
        return;
    }
    // A cleared table ends as won on either path: after enough frames with the foundations still,
    // or when the restless limit runs out first.
    if (table->isClear()) {
        // Won once the last card has landed and the table has recorded it.
        if (foundationsStill(*table) ? ++wonFrames >= kWinFrames
                                     : ++restlessFrames > kRestlessLimit) {
            outcome = Outcome::Won;
        }
        return;
    }
    if (!table->isAtRest()) {
        // Counts calls since the last decision at which the table was not at rest: 7200 are let
        // pass and the next one gives up.
        if (++restlessFrames > kRestlessLimit) {
            engine::logPrint(engine::LogPriority::Warn, kLogTag,
                             "AutoPlayer: the cards did not come to rest; giving up");
            outcome = Outcome::Stuck;
        }
        return;
    }
    restlessFrames = 0;
    // The last move is judged before the next is chosen, because decide reads the refused set and
    // counters updated there, and play overwrites the tally.
    if (beforeLastMove) {
        judgeLastMove(*table);
    }
    decide(*table);
}

// Without a running table the moves and the time are given as zero.
std::string AutoPlayer::resultLine() const {
    const GameScene* table = GameScene::running();
    const char* word = outcome == Outcome::Won     ? "won"
                       : outcome == Outcome::Stuck ? "stuck"
                                                   : "stopped";
    char line[96];
    std::snprintf(line, sizeof line, "autoplay: %s moves=%d time=%.1f", word,
                  table ? table->getHistoryCount() : 0,
                  table ? static_cast<double>(table->getPlayTime()) : 0.0);
    return line;
}

void AutoPlayer::decide(GameScene& table) {
    if (const std::optional<Move> next = plannedMove(table)) {
        play(table, *next);
        return;
    }
    for (const Move& move : candidateMoves(table)) {
        // The key holds the source, index, target and card, so a refusal bars only that very move;
        // the same card from another place may still be tried.
        if (!refused.contains(describe(table, move))) {
            play(table, move);
            return;
        }
    }
    // Nothing to move: draw, until a whole pass of the stock has brought nothing.
    const int cards = static_cast<int>(table.getDeck().size() + table.getOpened().size());
    const int perDraw = table.isDraw3() ? 3 : 1;
    // The division rounds up, and one tap is added: 24 cards give 9 taps when drawing three and 25
    // when drawing one.
    const int tapsPerPass = (cards + perDraw - 1) / perDraw + 1;
    if (cards == 0 || stockTapsSinceProgress >= tapsPerPass ||
        movesSinceProgress >= kMaxIdleMoves) {
        outcome = Outcome::Stuck;
        return;
    }
    // The default Move is a tap on the stock.
    play(table, Move{});
}

// planPosition runs one move ahead of the touches: it is advanced as a move is handed out, and the
// comparison at the next call shows whether the table followed.
std::optional<AutoPlayer::Move> AutoPlayer::plannedMove(GameScene& table) {
    // Set before solving, so the solver runs once per player whatever it answers. Without a
    // winnable answer the plan stays empty, and this call and later ones return nothing.
    if (!planAsked) {
        planAsked = true;
        planPosition = game::tablePosition(table);
        solver::Solver solver(solverBudget);
        solver::Result result = solver.solve(planPosition);
        if (result.answer == solver::Answer::Winnable) {
            plan.assign(result.moves.begin(), result.moves.end());
        }
    }
    if (plan.empty()) {
        return std::nullopt;
    }
    // A planned drag that the table refused also shows up here, as the table then still has the
    // earlier position.
    if (game::tablePosition(table).text() != planPosition.text()) {
        engine::logPrint(engine::LogPriority::Warn, kLogTag,
                         "AutoPlayer: the table left the solver's line; playing on greedily");
        plan.clear();
        return std::nullopt;
    }
    const solver::Move next = plan.front();
    plan.pop_front();
    planPosition.apply(next);
    if (next.kind == solver::Move::Kind::Stock) {
        return Move{};
    }
    const CardList& pile = pileOf(table, next.from);
    // The solver names the card and its pile, while a drag needs the index of the card in that
    // pile.
    for (std::size_t i = 0; i < pile.size(); ++i) {
        if (solver::makeCard(pile[i]->getSuit(), pile[i]->getVal()) == next.card) {
            return Move{next.from, static_cast<int>(i), next.to};
        }
    }
    // planPosition has already been advanced past this move, so the rest of the plan no longer
    // matches the table and goes too.
    plan.clear();
    return std::nullopt;
}

// The order of insertion is the priority: decide plays the first entry that has not been refused.
std::vector<AutoPlayer::Move> AutoPlayer::candidateMoves(GameScene& table) const {
    const auto& lines = table.getLines();
    const CardList& waste = table.getOpened();
    std::vector<Move> found;

    // Cards that can go home.
    for (int p = kFirstTableauLine; p <= kLastTableauLine; ++p) {
        const CardList& pile = lines[static_cast<std::size_t>(p)];
        if (!pile.empty() && fitsHome(table, *pile.back())) {
            found.push_back(
                {p, static_cast<int>(pile.size()) - 1, homecellFor(pile.back()->getSuit())});
        }
    }
    if (!waste.empty() && fitsHome(table, *waste.back())) {
        found.push_back({kOpenedLine, static_cast<int>(waste.size()) - 1,
                         homecellFor(waste.back()->getSuit())});
    }

    // Whole face-up runs that uncover a face-down card, the most buried pile first.
    std::vector<std::pair<std::size_t, Move>> uncovering;
    for (int p = kFirstTableauLine; p <= kLastTableauLine; ++p) {
        const CardList& pile = lines[static_cast<std::size_t>(p)];
        const std::size_t base = firstFaceUp(pile);
        // A base of 0 means an empty pile or one with nothing left to uncover. A pile with no
        // face-up card has its size as base, which movableFrom turns down.
        if (base == 0 || !movableFrom(pile, base)) {
            continue;
        }
        if (const int to = tableauTarget(table, *pile[base], p); to >= 0) {
            uncovering.push_back({base, {p, static_cast<int>(base), to}});
        }
    }
    // A pile with five face-down cards comes before one with three; being stable, the sort leaves
    // equal piles in pile order.
    std::stable_sort(uncovering.begin(), uncovering.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : uncovering) {
        found.push_back(entry.second);
    }

    // Part of a run moved away so that the face-up card under it can go home.
    for (int p = kFirstTableauLine; p <= kLastTableauLine; ++p) {
        const CardList& pile = lines[static_cast<std::size_t>(p)];
        // Starts one above the lowest face-up card, so that the card at i - 1 is face up. In a run
        // 8, 7, 6 whose 7 fits its foundation, the 6 is moved; the bared 7 is then found by the
        // first loop at a later decision.
        for (std::size_t i = firstFaceUp(pile) + 1; i < pile.size(); ++i) {
            if (!fitsHome(table, *pile[i - 1]) || !movableFrom(pile, i)) {
                continue;
            }
            if (const int to = tableauTarget(table, *pile[i], p); to >= 0) {
                found.push_back({p, static_cast<int>(i), to});
            }
        }
    }

    // The waste's top card onto the tableau.
    if (!waste.empty()) {
        if (const int to = tableauTarget(table, *waste.back(), kOpenedLine); to >= 0) {
            found.push_back({kOpenedLine, static_cast<int>(waste.size()) - 1, to});
        }
    }
    return found;
}

// Only queues the touches; the first is sent at the next frame boundary. The tally and the
// description are taken now because both must show the table as it was before the move.
void AutoPlayer::play(GameScene& table, const Move& move) {
    beforeLastMove = tally(table);
    moves.push_back(describe(table, move));

    if (move.from == kDeckLine) {
        engine::Node* stock = table.getChildByTag(GameScene::kStockTapAreaTag);
        if (!stock) {
            engine::logPrint(engine::LogPriority::Warn, kLogTag,
                             "AutoPlayer: the table shows no stock; giving up");
            outcome = Outcome::Stuck;
            return;
        }
        const engine::Vec2 p = table.convertToWorldSpace(stock->getPosition());
        // Begin and End at one point, with no Move between them, make a tap that takes two calls.
        steps.push_back({Phase::Begin, p});
        steps.push_back({Phase::End, p});
        return;
    }

    const CardList& pile = pileOf(table, move.from);
    const auto index = static_cast<std::size_t>(move.index);
    const CardSprite& first = *pile[index];
    engine::Vec2 centre;
    // The centre is where the first card should come to lie: the line's own position on a
    // foundation or an empty pile, else one face-up offset below the pile's top card.
    if (isHomecell(move.to)) {
        centre = table.getLinePos(move.to);
    } else if (const CardList& target = table.getLines()[static_cast<std::size_t>(move.to)];
               target.empty()) {
        centre = table.getLinePos(move.to);
    } else {
        centre = target.back()->getPosition() - engine::Vec2(0, table.getFaceUpOffset());
    }
    const engine::Vec2 grab = grabPoint(pile, index);
    // The finger travels as far as the card has to, keeping its hold off centre. A card at (100,
    // 500) held at (100, 540) and bound for (300, 420) is let go at (300, 460).
    const engine::Vec2 release = grab + (centre - first.getPosition());

    steps.push_back({Phase::Begin, table.convertToWorldSpace(grab)});
    // Starting at 1 avoids repeating the Begin point, and the last Move already reaches the
    // release point. With Begin and End, a drag takes ten calls.
    for (int i = 1; i <= kDragFrames; ++i) {
        const float along = static_cast<float>(i) / kDragFrames;
        steps.push_back({Phase::Move, table.convertToWorldSpace(grab + (release - grab) * along)});
    }
    steps.push_back({Phase::End, table.convertToWorldSpace(release)});
}

// Needs beforeLastMove to be set, and relies on moves.back() being the move that tally was taken
// for.
void AutoPlayer::judgeLastMove(const GameScene& table) {
    const Tally now = tally(table);
    const Tally& was = *beforeLastMove;
    // An unchanged history also goes on to count as a move without progress below. A refused
    // "draw" is noted as well, but decide does not look it up; the tap counter is what limits
    // draws.
    if (now.history == was.history) {
        // The touch moved nothing (a missed card, a refused drop): do not try it again.
        refused.insert(moves.back());
    }
    // A draw only shifts cards between stock and waste and leaves their sum alone, while playing
    // the waste's top card lowers it. Progress clears the refusals, since the changed table may
    // now accept those moves.
    if (now.home > was.home || now.faceDown < was.faceDown ||
        now.stockAndWaste < was.stockAndWaste) {
        stockTapsSinceProgress = 0;
        movesSinceProgress = 0;
        refused.clear();
    } else {
        stockTapsSinceProgress += moves.back() == "draw" ? 1 : 0;
        movesSinceProgress += 1;
    }
    // Emptied so that the same move is not judged twice.
    beforeLastMove.reset();
}

void AutoPlayer::touch(Phase phase, engine::Vec2 world) const {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) {
        return;
    }
    // Scene units from the lower left to surface pixels from the top left.
    const engine::Vec2 origin = view->getViewPortRect().origin;
    float x = world.x * view->getScaleX() + origin.x;
    // The vertical axis is flipped: with a frame 1280 high, a scale of 2 and no viewport offset,
    // world y 100 becomes 1280 - 200 = 1080.
    float y = view->getFrameSize().height - (world.y * view->getScaleY() + origin.y);
    if (finger) {
        finger(phase, x, y);
        return;
    }
    // The same id in all three phases ties them together as one finger's gesture.
    const std::intptr_t id = kTouchId;
    switch (phase) {
    case Phase::Begin:
        view->handleTouchesBegin(1, &id, &x, &y);
        break;
    case Phase::Move:
        view->handleTouchesMove(1, &id, &x, &y);
        break;
    case Phase::End:
        view->handleTouchesEnd(1, &id, &x, &y);
        break;
    }
}

AutoPlayer::Tally AutoPlayer::tally(const GameScene& table) {
    Tally t;
    for (const CardList& pile : table.getHomecells()) {
        t.home += static_cast<int>(pile.size());
    }
    for (const CardList& pile : table.getLines()) {
        t.faceDown += static_cast<int>(firstFaceUp(pile));
    }
    t.stockAndWaste = static_cast<int>(table.getDeck().size() + table.getOpened().size());
    t.history = table.getHistoryCount();
    return t;
}

// Must be called before the move is played, as it reads the card at its old index. The text
// doubles as the key of the refused set, and judgeLastMove tells a draw by it.
std::string AutoPlayer::describe(const GameScene& table, const Move& move) {
    if (move.from == kDeckLine) {
        return "draw";
    }
    const CardList& pile = pileOf(table, move.from);
    // The waste's index is left out, so a card on top of it keeps the same key however many cards
    // lie beneath.
    const std::string from = move.from == kOpenedLine
                                 ? "8.top"
                                 : std::to_string(move.from) + "." + std::to_string(move.index);
    return from + ">" + std::to_string(move.to) + " " +
           cardCode(*pile[static_cast<std::size_t>(move.index)]);
}

} // namespace desktop
