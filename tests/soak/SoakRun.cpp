/*
 * Plays whole games through the engine's touch input with a bot, throws in undos, popups, resizes,
 * trips to the background and process ends at random, and checks the table as it goes. launch
 * brings up the first table; play then runs one game and ends it by dealing the next, so
 * prepareDeal has to set the next seed and draw mode before any new table is made. frame advances
 * the engine and the step count, and observe compares the table with the counter and piles seen
 * last. All chance follows from the run's seed and the game's index, so a game can be replayed
 * alone. A fault ends the game, and recover puts a fresh table in its place.
 */
#include "SoakRun.h"

#include "../store/ScratchStore.h"
#include "TableInvariants.h"
#include "ads/FirebaseAdMobBannerAdHelper.h"
#include "app/AppMain.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "game/GameScene.h"
#include "game/Lines.h"
#include "solver/Solver.h"
#include "store/SettingsKeys.h"
#include "ui/TableWindow.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <type_traits>

namespace SK = SettingsKeys;

namespace soak {
namespace {

using Finger = desktop::AutoPlayer::Phase;

// A fixed time step, whatever the real time taken, so that animations and clocks run alike on slow
// and fast machines.
constexpr float kFrame = 1.0f / 60;
// The soak's own finger, apart from the bot's.
constexpr std::intptr_t kSoakTouchId = 7;
// A game still going after ten minutes of frames is a fault.
constexpr int kFrameLimit = 60 * 60 * 10;
// The deal's animation, and the win's celebration up to its last card's flight.
constexpr int kDealFrames = 140;
constexpr int kCelebrationFrames = 25 * 60;
// Faults of one game reported before it is given up.
constexpr int kFaultsPerGame = 5;
// A tap on the table's empty places keeps clear of the menu bar and the head-up display.
constexpr float kBarHeight = 170;

// The surface of the launch, where every game starts.
constexpr std::array<int, 2> kFirstSurface = {720, 1280};
// The surfaces the soak resizes among: portrait phones and tablets, and one landscape.
constexpr std::array<std::array<int, 2>, 6> kSurfaces = {
    {{720, 1280}, {1080, 1920}, {480, 800}, {600, 1024}, {800, 1280}, {1280, 720}}};

// Per frame: the chance that the soak acts, by what the table is doing.
constexpr double kChanceAtDeal = 0.004;
// At 0.0008 a frame an event comes about once in 1250 frames, some 21 seconds of play.
constexpr double kChanceInAnimation = 0.0008;
// About once in 33 of the frames at rest in which the bot has no touch pending.
constexpr double kChanceAtRest = 0.03;
constexpr double kChanceInCelebration = 0.003;

// Scrambles 64 bits so that neighbouring inputs give unrelated results. The unsigned sums and
// products wrap around, and the mixing relies on it.
std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

engine::Director& director() {
    return *engine::Director::getInstance();
}

} // namespace

// One instance for the whole process, created at the first call: the command line writes it before
// the tests run.
Options& options() {
    static Options run;
    return run;
}

GameSeeds seedsFor(std::uint64_t runSeed, int game) {
    GameSeeds s;
    // The run's seed is mixed before the game's index goes in. With a plain xor, seed 1 game 0 and
    // seed 0 game 1 would both give 1 and play the same game.
    s.seed = splitMix(splitMix(runSeed) ^ static_cast<std::uint64_t>(game));
    // Keeps 31 bits, so the deal number is also a non-negative int.
    s.deal = static_cast<unsigned>(s.seed & 0x7fffffffu);
    // Bit 40 lies outside the 31 bits of the deal, so the draw mode does not follow from the deal
    // number.
    s.draw3 = ((s.seed >> 40) & 1u) != 0;
    return s;
}

// Sums the figures counter by counter. A counter newly added to Figures needs its line here too,
// or it is lost when figures are added up.
Figures& Figures::operator+=(const Figures& o) {
    games += o.games;
    moves += o.moves;
    undos += o.undos;
    resumes += o.resumes;
    resizes += o.resizes;
    backgrounds += o.backgrounds;
    processEnds += o.processEnds;
    emptyTaps += o.emptyTaps;
    popups += o.popups;
    wins += o.wins;
    stuck += o.stuck;
    abandoned += o.abandoned;
    failures += o.failures;
    duringDeal += o.duringDeal;
    duringAnimation += o.duringAnimation;
    duringCelebration += o.duringCelebration;
    return *this;
}

std::string Figures::line() const {
    return "soak: games=" + std::to_string(games) + " moves=" + std::to_string(moves) +
           " resumes=" + std::to_string(resumes) + " resizes=" + std::to_string(resizes) +
           " failures=" + std::to_string(failures);
}

std::string Figures::details() const {
    return "soak: wins=" + std::to_string(wins) + " stuck=" + std::to_string(stuck) +
           " abandoned=" + std::to_string(abandoned) + " undos=" + std::to_string(undos) +
           " empty-taps=" + std::to_string(emptyTaps) + " popups=" + std::to_string(popups) +
           " backgrounds=" + std::to_string(backgrounds) +
           " process-ends=" + std::to_string(processEnds) +
           " events-in-deal=" + std::to_string(duringDeal) +
           " events-in-animation=" + std::to_string(duringAnimation) +
           " events-in-celebration=" + std::to_string(duringCelebration);
}

SoakRunner::SoakRunner(AppMain& app, const store_testing::ScratchStore& store,
                       std::uint64_t runSeed)
    : app(app)
    , store(store)
    , runSeed(runSeed) {}

SoakRunner::~SoakRunner() {
    // The deal seed is static in GameScene and would otherwise go on fixing the deals made after
    // this runner is gone.
    GameScene::setDealSeed(std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Frames and checks

void SoakRunner::frame() {
    // The banner's box comes from its worker: it lands at the same frame in every run.
    FirebaseAdMobBannerAdHelper::waitForBoxesOnTheWay(std::chrono::seconds(5));
    director().mainLoop(kFrame);
    // Counted after the main loop, so the first frame of a game is step 1 for the checks and the
    // failure reports.
    ++step;
    // Plants a deliberate fault at one step of one game, for the checks that follow to notice.
    if (sabotage.kind != Sabotage::Kind::None && game == sabotage.game && step == sabotage.step) {
        if (sabotage.kind == Sabotage::Kind::MoveRecord && table && !table->getDeck().empty()) {
            // A move recorded past the counter: the counter no longer counts the moves made.
            table->getDeck().front()->pushHistory(table->getHistoryCount() + 2, kOpenedLine);
        } else if (sabotage.kind == Sabotage::Kind::Statistics) {
            // Raises the stored win count behind the ledger's back, so that the audit at the end
            // of the game finds the two apart.
            SK::write(SK::wincount, seeds.draw3, SK::read(SK::wincount, seeds.draw3) + 1);
            SK::flush();
        }
    }
}

void SoakRunner::frames(int count) {
    // Stops at the first fault. The bot gets no turn in these frames, so the counter and the piles
    // must stay as they are.
    for (int i = 0; i < count && gameFailures == 0; ++i) {
        frame();
        observe(Change::None, "a frame of the soak's own");
    }
}

void SoakRunner::fail(const std::string& what) {
    // Counts every fault, though only the first five of a game are reported; the loops that play a
    // game stop as soon as this is above zero.
    ++gameFailures;
    if (gameFailures > kFaultsPerGame) {
        return;
    }
    // Room to spare: with every number at its longest the text comes to 104 characters.
    char where[160];
    std::snprintf(where, sizeof where, "soak: FAILED seed=%llu game=%d step=%d (deal %u, %s): ",
                  static_cast<unsigned long long>(runSeed), game, step, seeds.deal,
                  seeds.draw3 ? "draw three" : "draw one");
    std::string report = where + what;
    // Only a game's first report carries the command to replay it.
    if (gameFailures == 1) {
        report += "\nsoak: rerun it alone with --seed " + std::to_string(runSeed) + " --game " +
                  std::to_string(game);
    }
    std::cout << report << std::endl;
    failures.push_back(report);
}

void SoakRunner::observe(Change allowed, const char* after) {
    GameScene* now = GameScene::running();
    // Expected replacements set table before they get here, as acceptRebuilt does, so a different
    // scene at this point was not asked for.
    if (now != table) {
        fail(std::string("the table was replaced unasked after ") + after);
        // Taken over so that one replacement is reported once and not again at every later check.
        table = now;
        if (!table) {
            return;
        }
    }
    for (const std::string& fault : tableFaults(*table)) {
        fail(fault + " (after " + after + ")");
    }
    const int count = table->getHistoryCount();
    int expected = lastCount;
    switch (allowed) {
    case Change::None:
        break;
    case Change::Rise:
        // Any rise passes and a fall does not: from 10 to 12 the expected value is 12, from 10 to
        // 9 it stays 10 and the fault is reported.
        expected = std::max(count, lastCount);
        break;
    case Change::UndoOne:
        // An undo takes back exactly one move, 10 to 9. At zero, or while the table's input is
        // locked, the tap must change nothing.
        expected = lastCount > 0 && !table->isInputLocked() ? lastCount - 1 : lastCount;
        break;
    }
    if (count != expected) {
        fail("the move counter went from " + std::to_string(lastCount) + " to " +
             std::to_string(count) + " after " + after + ", not to " + std::to_string(expected));
    }
    if (count > lastCount) {
        // Only rises are added, so moves taken back by an undo still count as played.
        figures.moves += count - lastCount;
    }
    if (count != lastCount) {
        for (const std::uint64_t part :
             {static_cast<std::uint64_t>(step), static_cast<std::uint64_t>(count)}) {
            // Folds each change of the counter and its step into one number. The same moves made
            // at other frames, or in another order, give another trace.
            trace = (trace ^ part) * 1099511628211ull;
        }
    }
    if (!table->isClear()) {
        // Compared only until the win; after it the piles are left out of the check.
        const std::string piles = pilesKey(*table);
        if (count < lastCount) {
            // Undo puts back the piles as they were after the move before.
            if (const auto was = pilesAtCount.find(count);
                was != pilesAtCount.end() && was->second != piles) {
                fail("undo to move " + std::to_string(count) + " left the piles\n" +
                     pilesKeyText(piles) + "where they were\n" + pilesKeyText(was->second));
            }
            // After an undo from 8 to 7 the piles noted for 8 and beyond are dropped, since the
            // next move from 7 may be a different one.
            pilesAtCount.erase(pilesAtCount.upper_bound(count), pilesAtCount.end());
            pilesAtCount[count] = piles;
        } else if (count > lastCount || !pilesAtCount.contains(count)) {
            // Notes the piles of a count seen for the first time. When the counter jumps from 7 to
            // 9, nothing is noted for 8, and an undo to 8 later has nothing to be compared with.
            pilesAtCount[count] = piles;
        } else if (pilesAtCount[count] != piles) {
            fail(std::string("the piles changed without a move after ") + after + ":\n" +
                 pilesKeyText(piles) + "were\n" + pilesKeyText(pilesAtCount[count]));
            // The changed piles become the new reference, so the same change is not reported at
            // every frame.
            pilesAtCount[count] = piles;
        }
    } else if (!winSeen) {
        // The clock stops at the win: its time is the game's.
        winSeen = true;
        // Tells play that the win is new; play clears it when it decides whether to interrupt the
        // last card's flight.
        justWon = true;
        // Entered once for each game, guarded by winSeen, since the table stays clear through the
        // whole celebration.
        ledger.won(table->isDraw3(), count, table->getPlayTime());
        ++figures.wins;
    }
    // Set last, because everything above compares against the count of the previous check.
    lastCount = count;
}

SoakRunner::Phase SoakRunner::phase() const {
    // Asked first, since a won table would otherwise be taken for one at rest or in animation.
    if (table->isClear()) {
        return Phase::Celebration;
    }
    // The first 140 steps count as the deal, steps 0 to 139. A rebuilt table has no deal animation
    // to wait for, so after a rebuild the table's own state decides.
    if (!resumedSinceDeal && step - dealtAtStep < kDealFrames) {
        return Phase::Deal;
    }
    return table->isAtRest() ? Phase::Rest : Phase::Animation;
}

// ---------------------------------------------------------------------------------------------
// Games

void SoakRunner::prepareDeal(int next) {
    const GameSeeds s = seedsFor(runSeed, next);
    // The draw mode reaches the next table through the settings; acceptNewDeal checks that it
    // arrived.
    SK::write(SK::draw3, s.draw3);
    // The next table starts with the panel closed, as after the launch.
    SK::write(SK::menu_up, false);
    // Flushed at once, because endGame may restart the store before the next table is made, and
    // only flushed settings survive that.
    SK::flush();
    GameScene::setDealSeed(s.deal);
}

bool SoakRunner::launch(int first) {
    game = first;
    // Set here as well as in startGame, because a failed launch is reported with this game's
    // seeds.
    seeds = seedsFor(runSeed, first);
    // Has to precede app.launch, which leads to the first table being dealt.
    prepareDeal(first);
    engine::GLView* view = engine::GLView::create("soak");
    view->setFrameSize(kFirstSurface[0], kFirstSurface[1]);
    director().setOpenGLView(view);
    if (!app.launch()) {
        fail("the application did not launch");
        return false;
    }
    // Allows two seconds of frames for the first table. These frames go unobserved, as there is
    // nothing to compare yet.
    for (int i = 0; i < 120 && !GameScene::running(); ++i) {
        frame();
    }
    table = GameScene::running();
    if (!table) {
        fail("no table after the launch");
        return false;
    }
    return true;
}

void SoakRunner::startGame(int index) {
    game = index;
    seeds = seedsFor(runSeed, index);
    step = 0;
    // Reseeded for every game, so its events do not depend on how many random numbers earlier
    // games used up.
    rng.seed(seeds.seed);
    gameFailures = 0;
    trace = 14695981039346656037ull;
    winSeen = false;
    justWon = false;
    lastCount = 0;
    pilesAtCount.clear();
    dealtAtStep = 0;
    resumedSinceDeal = false;
    // The table was already dealt by the launch or by the end of the game before; nothing is dealt
    // here.
    table = GameScene::running();
    bot = std::make_unique<desktop::AutoPlayer>();
    // States alone bound the solver: its answer, and so the game, is the same on any machine.
    solver::Budget budget;
    budget.maxStates = 20'000;
    // Ten minutes, set far above what the state limit should need, so that the clock does not
    // decide the answer.
    budget.maxTime = std::chrono::milliseconds(600'000);
    bot->setSolverBudget(budget);
    // The bot's touches go into the view as real ones would, under the bot's own id, which keeps
    // them apart from the soak's finger. The view is looked up at each touch and a touch without a
    // view is dropped.
    bot->setFinger([this](Finger phase, float x, float y) {
        engine::GLView* view = director().getOpenGLView();
        if (!view) {
            return;
        }
        const std::intptr_t id = desktop::AutoPlayer::kTouchId;
        switch (phase) {
        case Finger::Begin:
            view->handleTouchesBegin(1, &id, &x, &y);
            break;
        case Finger::Move:
            view->handleTouchesMove(1, &id, &x, &y);
            break;
        case Finger::End:
            view->handleTouchesEnd(1, &id, &x, &y);
            break;
        }
    });
}

bool SoakRunner::acceptNewDeal(int next) {
    GameScene* now = GameScene::running();
    // The same pointer means that the old table is still running and the tap or restart dealt
    // nothing.
    if (!now || now == table) {
        fail("no new table for the next game");
        return false;
    }
    const GameSeeds s = seedsFor(runSeed, next);
    // A deal's only moves are the cards it sends home at once.
    std::size_t home = 0;
    for (const CardList& pile : now->getHomecells()) {
        home += pile.size();
    }
    // If a deal sends two cards home at once, the home piles hold two cards and the counter must
    // read 2. Any other count, an opened card or a won table means that an old game was carried
    // over.
    if (now->getHistoryCount() != static_cast<int>(home) || !now->getOpened().empty() ||
        now->isClear() || now->isDraw3() != s.draw3) {
        fail("the next game's table is no fresh deal: " + std::to_string(now->getHistoryCount()) +
             " moves" + (now->isClear() ? ", won" : "") +
             (now->isDraw3() != s.draw3 ? ", in the other draw mode" : ""));
        return false;
    }
    table = now;
    return true;
}

void SoakRunner::play(int index, int next) {
    startGame(index);
    if (!table) {
        fail("no table to play");
        return;
    }
    // The counter starts from 0 here, and a deal that sent cards home has already raised it.
    observe(Change::Rise, "the deal");
    // Some games are left early, some just before and some just after they count as played.
    const int abandonAt = chance(0.1) ? uniform(0, 10) : -1;
    int wonAtStep = -1;
    // Anything from leaving at once to watching 1500 frames, 25 seconds, of the celebration.
    const int celebrate = uniform(0, kCelebrationFrames);
    bool ended = false;
    while (gameFailures == 0 && !ended) {
        if (step > kFrameLimit) {
            fail("the game did not end in " + std::to_string(kFrameLimit) + " frames");
            break;
        }
        // Endings and events wait until the bot has no touch pending, so none of them cuts through
        // a tap or drag half done.
        if (!bot->hasTouchPending()) {
            if (bot->getOutcome() == desktop::AutoPlayer::Outcome::Won) {
                // Keeps the step at which the win was first seen. Won at step 5000 with 300 frames
                // to celebrate, the game ends at the first free frame from 5300 on.
                wonAtStep = wonAtStep < 0 ? step : wonAtStep;
                if (step - wonAtStep >= celebrate) {
                    endGame(next, chance(0.25) ? Ending::ProcessEnd : Ending::Menu);
                    ended = true;
                    continue;
                }
            } else if (bot->getOutcome() == desktop::AutoPlayer::Outcome::Stuck) {
                ++figures.stuck;
                endGame(next, Ending::Menu);
                ended = true;
                continue;
            } else if (abandonAt >= 0 && !table->isClear() && table->isAtRest() &&
                       table->getHistoryCount() >= abandonAt) {
                // With abandonAt at 6 the game is left at the first rest with six or more moves
                // made.
                ++figures.abandoned;
                endGame(next, Ending::Menu);
                ended = true;
                continue;
            }
            if (justWon) {
                // Cleared before the dice are thrown, so each win gets one chance of an
                // interruption at once.
                justWon = false;
                // At times the app is resized or leaves at once, while the last card still flies
                // home and the win is not yet recorded.
                if (chance(0.4)) {
                    ++figures.duringCelebration;
                    static constexpr void (SoakRunner::*kAtOnce[])() = {
                        &SoakRunner::resize, &SoakRunner::background, &SoakRunner::forcedRebuild};
                    (this->*kAtOnce[uniform(0, 2)])();
                    // The event may have run frames of its own and replaced the table, so the loop
                    // starts over with fresh conditions.
                    continue;
                }
            }
            if (inject(phase())) {
                continue;
            }
        }
        // The bot acts between frames. A move may be counted at the touch or during the frame
        // after it, so both checks allow a rise.
        bot->atFrameBoundary();
        observe(Change::Rise, "the bot's touch");
        frame();
        observe(Change::Rise, "a frame");
    }
    if (gameFailures > 0) {
        // One for the game, however many faults it had.
        ++figures.failures;
        // Once endGame has run, it has either taken over the new deal or recovered by itself. A
        // second recovery would count the game twice and throw away the next table.
        if (!ended) {
            recover(next);
        }
    }
}

void SoakRunner::endGame(int next, Ending ending) {
    // Every game starts on the surface of the launch, so that one replayed alone plays the same.
    if (!director().getOpenGLView()->getFrameSize().equals(
            engine::Size(kFirstSurface[0], kFirstSurface[1]))) {
        ++figures.resizes;
        app.changeSurfaceSize(kFirstSurface[0], kFirstSurface[1]);
        if (!waitForNewTable("the surface's return to its first size")) {
            recover(next);
            return;
        }
    }
    // Remembered now, because the paths below replace the table that knows it.
    const bool won = table->isClear();
    // Must come before either way of ending, since both deal the next table from these settings
    // and this seed.
    prepareDeal(next);
    if (ending == Ending::ProcessEnd && won) {
        // The app goes to the background right after the win and its process ends there: the
        // won game is not kept, and the next start deals.
        app.enterBackground();
        store.restart();
        director().replaceScene(GameScene::createScene(0));
        app.enterForeground();
        ++figures.processEnds;
        // The new scene is asked for only after a frame has run, here as after every other
        // replaceScene.
        frame();
    } else {
        // The new-game button sits in the menu panel, which gets 12 frames, a fifth of a second,
        // to open.
        if (!table->isMenuUp()) {
            tapButton(1, "opening the menu panel");
            frames(12);
        }
        const std::optional<engine::Vec2> newGame = buttonPoint(2);
        if (!newGame || gameFailures > 0) {
            fail("no new-game button");
            recover(next);
            return;
        }
        tapAt(*newGame, Change::None, "the new-game button");
        // The popup takes taps once it has faded in.
        frames(24);
        auto* popup = dynamic_cast<TableWindow*>(table->getChildByTag(GameScene::kPopupTag));
        engine::Node* answers =
            popup && popup->getMainNode(1) && !popup->getMainNode(1)->getChildren().empty()
                ? popup->getMainNode(1)->getChildren().front()
                : nullptr;
        auto* yesNo = dynamic_cast<engine::Menu*>(answers);
        // A missing popup, a missing main node or a first child that is no menu all end up as null
        // here and are reported as one fault.
        if (!yesNo || yesNo->getItems().empty()) {
            fail("the new-game popup has no answers");
            recover(next);
            return;
        }
        engine::Node* yes = yesNo->getItems().front();
        const engine::Rect box = yes->getBoundingBox();
        // The item's box is in the menu's coordinates, while touches are given in world
        // coordinates.
        const engine::Vec2 p =
            yesNo->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
        touch(Finger::Begin, p);
        frame();
        observe(Change::None, "pressing yes");
        // The game ends with the touch: its moves and time as the new game finds them.
        if (!won) {
            // Has to happen before the finger lifts, as the lift ends the game. A won game was
            // already entered by observe and must not be entered twice.
            ledger.abandoned(table->isDraw3(), table->getHistoryCount(), table->getPlayTime());
        }
        // The panel opened for this popup stays closed for the next table.
        SK::write(SK::menu_up, false);
        touch(Finger::End, p);
        // Not followed by observe, which would report the new table as unasked; acceptNewDeal
        // checks it instead.
        frame();
    }
    if (acceptNewDeal(next)) {
        // Counted here or in recover, so each game adds one whichever way it ends.
        ++figures.games;
        audit();
    } else {
        recover(next);
    }
}

void SoakRunner::audit() {
    // Read back as a new process would find them.
    store.restart();
    const std::vector<std::string> differences = ledger.differencesFromStore();
    for (const std::string& difference : differences) {
        fail("statistics: " + difference);
    }
    if (!differences.empty()) {
        // After a report the ledger takes over the stored values, so one difference does not fail
        // all the games that follow.
        ledger.adoptStore();
    }
}

void SoakRunner::recover(int next) {
    // A game given up still counts as a game; play adds it to the failures.
    ++figures.games;
    if (bot && bot->hasTouchPending()) {
        touch(Finger::End, engine::Vec2());
    }
    // A fault may have struck between enterBackground and enterForeground.
    if (app.isInBackground()) {
        app.enterForeground();
    }
    // A table of its own for the next game, whatever state this one is in.
    SK::write(SK::existpause, false);
    SK::flush();
    prepareDeal(next);
    // With existpause cleared, createScene(0) deals here, where the same call in endProcess brings
    // back the saved game.
    director().replaceScene(GameScene::createScene(0));
    frame();
    table = GameScene::running();
    // What the broken game left in the statistics is uncertain, so the ledger starts again from
    // what is stored.
    ledger.adoptStore();
}

// ---------------------------------------------------------------------------------------------
// The soak's own touches

void SoakRunner::touch(Finger phase, engine::Vec2 world) {
    engine::GLView* view = director().getOpenGLView();
    if (!view) {
        return;
    }
    const engine::Vec2 origin = view->getViewPortRect().origin;
    float x = world.x * view->getScaleX() + origin.x;
    // World y runs upwards and window y downwards. In a window 1280 high, at scale 2 and with no
    // offset, world y 100 becomes 1280 - 200 = 1080.
    float y = view->getFrameSize().height - (world.y * view->getScaleY() + origin.y);
    const std::intptr_t id = kSoakTouchId;
    switch (phase) {
    case Finger::Begin:
        view->handleTouchesBegin(1, &id, &x, &y);
        break;
    case Finger::Move:
        view->handleTouchesMove(1, &id, &x, &y);
        break;
    case Finger::End:
        view->handleTouchesEnd(1, &id, &x, &y);
        break;
    }
}

void SoakRunner::tapAt(engine::Vec2 world, Change allowed, const char* what) {
    // Press, one frame, release: only the release may bring the allowed change. No frame follows
    // it, so whatever it starts begins to move in the caller's next frame.
    touch(Finger::Begin, world);
    observe(Change::None, what);
    frame();
    observe(Change::None, what);
    touch(Finger::End, world);
    observe(allowed, what);
}

void SoakRunner::tapButton(int id, const char* what, Change allowed) {
    if (const std::optional<engine::Vec2> p = buttonPoint(id)) {
        tapAt(*p, allowed, what);
    } else {
        // A button that cannot be found is a fault of the table, not a tap to be skipped.
        fail("no menu button " + std::to_string(id) + " for " + what);
    }
}

std::optional<engine::Vec2> SoakRunner::buttonPoint(int id) const {
    // Looks first through the menus directly on the table and then through those in the menu
    // panel, which is null when there is no such child. The first item with the tag wins.
    for (engine::Node* holder :
         {static_cast<engine::Node*>(table), table->getChildByTag(GameScene::kMenuPanelTag)}) {
        if (!holder) {
            continue;
        }
        for (engine::Node* child : holder->getChildren()) {
            auto* menu = dynamic_cast<engine::Menu*>(child);
            if (!menu) {
                continue;
            }
            for (engine::MenuItem* item : menu->getItems()) {
                if (item->getTag() == id) {
                    const engine::Rect box = item->getBoundingBox();
                    return menu->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<engine::Vec2> SoakRunner::emptyPoint() {
    const engine::Size visible = director().getVisibleSize();
    std::vector<engine::Rect> taken;
    for (int line : kAllLines) {
        // Every card of every pile is taken up, covered ones included.
        for (const auto& card : *table->pileForLine(line)) {
            taken.push_back(card->getBoundingBox());
        }
    }
    // These places react to a tap or cover the table, though no card may lie there.
    for (int tag : {GameScene::kStockTapAreaTag, GameScene::kPopupTag, GameScene::kDeckButtonTag}) {
        if (engine::Node* node = table->getChildByTag(tag)) {
            taken.push_back(node->getBoundingBox());
        }
    }
    // Gives up after 40 random points, so a crowded table may yield none; callers must be ready
    // for that.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const engine::Vec2 p(uniform(0.0f, visible.width), uniform(kBarHeight, visible.height));
        if (std::none_of(taken.begin(), taken.end(),
                         [&p](const engine::Rect& box) { return box.containsPoint(p); })) {
            return table->convertToWorldSpace(p);
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// What the soak throws in

bool SoakRunner::inject(Phase now) {
    struct Weighted {
        void (SoakRunner::*event)();
        int weight;
    };
    std::vector<Weighted> events;
    double p = 0;
    switch (now) {
    // During the deal there are neither undos, empty taps nor process ends.
    case Phase::Deal:
        p = kChanceAtDeal;
        // The weights add up to 10, so a resize is chosen four times in ten.
        events = {{&SoakRunner::resize, 4},
                  {&SoakRunner::background, 3},
                  {&SoakRunner::forcedRebuild, 2},
                  {&SoakRunner::popup, 1}};
        break;
    case Phase::Animation:
        p = kChanceInAnimation;
        events = {{&SoakRunner::resize, 6},        {&SoakRunner::background, 5},
                  {&SoakRunner::forcedRebuild, 3}, {&SoakRunner::tapEmpty, 3},
                  {&SoakRunner::popup, 2},         {&SoakRunner::undo, 1},
                  {&SoakRunner::endProcess, 2}};
        break;
    case Phase::Rest:
        p = kChanceAtRest;
        events = {{&SoakRunner::undo, 5},       {&SoakRunner::tapEmpty, 5},
                  {&SoakRunner::popup, 4},      {&SoakRunner::resize, 2},
                  {&SoakRunner::background, 2}, {&SoakRunner::forcedRebuild, 1},
                  {&SoakRunner::endProcess, 2}};
        break;
    case Phase::Celebration:
        p = kChanceInCelebration;
        // No undo and no process end here: a won game is not kept, so there would be nothing to
        // resume.
        events = {{&SoakRunner::resize, 4},
                  {&SoakRunner::background, 4},
                  {&SoakRunner::forcedRebuild, 1},
                  {&SoakRunner::popup, 2},
                  {&SoakRunner::tapEmpty, 2}};
        break;
    }
    if (!chance(p)) {
        return false;
    }
    figures.duringDeal += now == Phase::Deal ? 1 : 0;
    figures.duringAnimation += now == Phase::Animation ? 1 : 0;
    figures.duringCelebration += now == Phase::Celebration ? 1 : 0;
    int total = 0;
    for (const Weighted& e : events) {
        total += e.weight;
    }
    // With the deal's weights 4, 3, 2 and 1 and a pick of 5, the resize takes 0 to 3, which leaves
    // 1, and 1 is below 3, so the background is chosen.
    int pick = uniform(0, total - 1);
    for (const Weighted& e : events) {
        if (pick < e.weight) {
            (this->*e.event)();
            // Tells play to skip the bot's turn and look at the table afresh.
            return true;
        }
        pick -= e.weight;
    }
    return false;
}

void SoakRunner::undo() {
    tapButton(6, "an undo", Change::UndoOne);
    // Counts the taps, including those that found nothing to undo.
    ++figures.undos;
}

void SoakRunner::tapEmpty() {
    if (const std::optional<engine::Vec2> p = emptyPoint()) {
        tapAt(*p, Change::None, "a tap on an empty place");
        ++figures.emptyTaps;
    }
}

void SoakRunner::popup() {
    ++figures.popups;
    if (!table->isMenuUp()) {
        tapButton(1, "opening the menu panel");
        // Mid-slide, at times.
        frames(uniform(0, 12));
    }
    static constexpr int kPopups[] = {2, 3, 4, 5};
    // Button 2 is the new-game button that endGame uses. Here its popup is closed again
    // unanswered, so the game goes on.
    const int id = kPopups[uniform(0, 3)];
    tapButton(id, "a popup's button");
    // Closed mid-fade at times.
    frames(uniform(0, 20));
    // One time in three the menu button closes everything; two times in three a tap beside the
    // popup does.
    switch (uniform(0, 2)) {
    case 0:
        // The menu button closes the panel and every popup.
        tapButton(1, "closing the menu panel");
        break;
    default:
        // A touch outside the popup only closes it.
        if (const std::optional<engine::Vec2> p = emptyPoint()) {
            tapAt(*p, Change::None, "a tap beside the popup");
        } else {
            // Without an empty place to tap, the menus are closed by a direct call, so the popup
            // does not stay in the bot's way.
            table->closeMenuDisplay();
        }
        break;
    }
    // A panel still open is left open half of the time, so the bot also plays with it showing.
    if (table->isMenuUp() && chance(0.5)) {
        tapButton(1, "closing the menu panel");
    }
    // The bot plays on once the popups have faded out.
    for (int i = 0; i < 60 && gameFailures == 0; ++i) {
        const auto& children = table->getChildren();
        if (std::none_of(children.begin(), children.end(), [](engine::Node* node) {
                return dynamic_cast<TableWindow*>(node) != nullptr;
            })) {
            break;
        }
        frame();
        observe(Change::None, "a popup fading out");
    }
}

bool SoakRunner::waitForNewTable(const char* after) {
    // Taken before each frame and renewed while the old table still runs, so the new table is
    // compared with the last state of the old one, which must not be read once it has been
    // replaced.
    TableState saved = captureState(*table);
    for (int i = 0; i < 120; ++i) {
        frame();
        GameScene* now = GameScene::running();
        if (now && now != table) {
            ++figures.resumes;
            for (const std::string& difference : stateDifferences(saved, captureState(*now))) {
                fail(std::string("the table rebuilt after ") + after + ": " + difference);
            }
            // The table is swapped only after the comparison; until then table still points to the
            // old scene.
            acceptRebuilt(now, after);
            return true;
        }
        observe(Change::None, after);
        saved = captureState(*table);
    }
    fail(std::string("no table rebuilt after ") + after);
    return false;
}

void SoakRunner::acceptRebuilt(GameScene* rebuilt, const char* after) {
    // Set before observe, which would otherwise report the replacement as unasked. The observe
    // that follows checks that the counter and the piles came through unchanged.
    table = rebuilt;
    resumedSinceDeal = true;
    observe(Change::None, after);
}

void SoakRunner::resize() {
    const engine::Size current = director().getOpenGLView()->getFrameSize();
    std::array<int, 2> size;
    // Draws until the size differs from the present one, since waitForNewTable reports a fault if
    // no rebuild follows.
    do {
        size =
            kSurfaces[static_cast<std::size_t>(uniform(0, static_cast<int>(kSurfaces.size()) - 1))];
    } while (
        current.equals(engine::Size(static_cast<float>(size[0]), static_cast<float>(size[1]))));
    ++figures.resizes;
    app.changeSurfaceSize(size[0], size[1]);
    waitForNewTable("a resize");
}

void SoakRunner::background() {
    ++figures.backgrounds;
    // Kept for its play time, which must be the same after the frames in the background.
    const TableState saved = captureState(*table);
    app.enterBackground();
    frames(uniform(1, 30));
    if (table->getPlayTime() != saved.time) {
        fail("the clock ran in the background");
    }
    const bool resized = chance(0.25);
    if (resized) {
        const engine::Size current = director().getOpenGLView()->getFrameSize();
        // From a surface 480 wide it goes to 720 by 1280, from all others to 480 by 800, so the
        // size does change.
        const auto& size = kSurfaces[current.width == 480 ? 0 : 2];
        ++figures.resizes;
        app.changeSurfaceSize(size[0], size[1]);
        frames(uniform(1, 10));
    }
    app.enterForeground();
    if (resized) {
        // The rebuild is awaited only once the app is back in front; during the frames before, a
        // new table would count as unasked.
        waitForNewTable("a resize in the background");
        return;
    }
    frame();
    observe(Change::None, "the foreground");
}

void SoakRunner::endProcess() {
    // With five moves this is only a trip to the background; from six on the process ends and the
    // game must come back.
    if (table->isClear() || table->getHistoryCount() < 6) {
        // Such a game is not kept: the process may end only with a game that comes back.
        background();
        return;
    }
    ++figures.backgrounds;
    ++figures.processEnds;
    // Taken before the app leaves, as the state that the resumed table has to match.
    const TableState saved = captureState(*table);
    app.enterBackground();
    // The process ends in the background; the next one starts from what was flushed.
    store.restart();
    director().replaceScene(GameScene::createScene(0));
    app.enterForeground();
    frame();
    GameScene* now = GameScene::running();
    if (!now || now == table) {
        fail("no table after the process's end");
        // Leaves table on the old scene; the fault ends the game, and recover looks the table up
        // again.
        return;
    }
    ++figures.resumes;
    for (const std::string& difference : stateDifferences(saved, captureState(*now))) {
        fail("the table resumed after the process's end: " + difference);
    }
    acceptRebuilt(now, "the process's end");
}

void SoakRunner::forcedRebuild() {
    const TableState saved = captureState(*table);
    // Saves by a direct call without a trip to the background. Unlike endProcess it has no lower
    // limit of moves and also runs during the celebration.
    table->saveSuspendedState(true);
    // The settings are read anew, so the rebuilt table rests on what was stored and not on values
    // still in memory.
    store.restart();
    director().replaceScene(GameScene::createScene(0));
    frame();
    GameScene* now = GameScene::running();
    if (!now || now == table) {
        fail("no table rebuilt from the forced save");
        return;
    }
    ++figures.resumes;
    for (const std::string& difference : stateDifferences(saved, captureState(*now))) {
        fail("the table rebuilt from a forced save: " + difference);
    }
    acceptRebuilt(now, "a forced save");
}

} // namespace soak
