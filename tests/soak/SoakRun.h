#pragma once

// The soak: whole games on the real application, in process and headless, played by the player
// bot through the view's touch entry, with the soak's own touches and the application's
// lifecycle thrown in at random moments: undos, taps on empty places of the table, the menu panel
// and its popups opened and closed mid-animation, resizes, trips to the background (some ending
// the process there), and forced saves rebuilt into a new table. After every frame and every
// touch the table must be sound (TableInvariants.h); a table rebuilt from its record must be the
// one that wrote it; after every game the stored statistics must equal those of the games played
// (StatisticsLedger.h).
//
// Everything follows from the run's seed: each game's seed (its deal, its draw mode and its
// events) is drawn from the run's seed and the game's number, and frames are stepped at 1/60 s
// without a clock, so a failure's seed, game and step replay it exactly.

#include "StatisticsLedger.h"
#include "desktop/AutoPlayer.h"
#include "engine/base/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

class AppMain;
class GameScene;
namespace store_testing {
class ScratchStore;
}

namespace soak {

// The run as the command line asks for it.
struct Options {
    // Games in all, spread over the run's slices (one CTest entry each).
    int games = 200;
    std::uint64_t seed = 1512;
    // Only this game of the run (its number as a failure reports it).
    std::optional<int> onlyGame;
};
Options& options();
// The CTest entries the games are spread over: slice s plays the games s, s + kSlices, ...
constexpr int kSlices = 4;

struct GameSeeds {
    std::uint64_t seed = 0;
    unsigned deal = 0;
    bool draw3 = false;
};
GameSeeds seedsFor(std::uint64_t runSeed, int game);

struct Figures {
    int games = 0;
    long long moves = 0; // every move counted up by a table, undone or not
    int undos = 0;
    int resumes = 0; // tables rebuilt from a record
    int resizes = 0;
    int backgrounds = 0;
    int processEnds = 0;
    int emptyTaps = 0;
    int popups = 0;
    int wins = 0;
    int stuck = 0;
    int abandoned = 0;
    int failures = 0;
    // The soak's events thrown in while the table deals, animates (a move and the automatic
    // moves after it) or celebrates a win.
    int duringDeal = 0;
    int duringAnimation = 0;
    int duringCelebration = 0;

    Figures& operator+=(const Figures& other);
    // "soak: games=N moves=M resumes=R resizes=Z failures=F".
    std::string line() const;
    // The rest, for the log.
    std::string details() const;
};

// A fault planted on purpose at one step of one game, to prove that the soak reports it.
struct Sabotage {
    enum class Kind { None, MoveRecord, Statistics } kind = Kind::None;
    int game = -1;
    int step = -1;
};

class SoakRunner {
public:
    // Plays on `app`, whose settings store is `store`; the engine's back ends are installed.
    SoakRunner(AppMain& app, const store_testing::ScratchStore& store, std::uint64_t runSeed);
    ~SoakRunner();
    SoakRunner(const SoakRunner&) = delete;
    SoakRunner& operator=(const SoakRunner&) = delete;

    // Launches the application on a 720 x 1280 surface with the deal of game `first`; false (and
    // a failure) when no table comes.
    bool launch(int first);
    // Plays game `index` on the running table to its end, then starts game `next`'s table.
    void play(int index, int next);

    void plant(const Sabotage& fault) { sabotage = fault; }
    const Figures& getFigures() const { return figures; }
    // A digest of the last game: the step of every change of its move counter, and the count.
    std::uint64_t getTrace() const { return trace; }
    // Every failure, each with the seed, game and step that reproduce it.
    const std::vector<std::string>& getFailures() const { return failures; }

private:
    enum class Change { None, Rise, UndoOne };
    enum class Phase { Deal, Animation, Rest, Celebration };
    enum class Ending { Menu, ProcessEnd };

    void frame();
    void frames(int count);
    void observe(Change allowed, const char* after);
    void fail(const std::string& what);
    Phase phase() const;
    bool inject(Phase phase);
    void endGame(int next, Ending ending);
    void audit();
    void recover(int next);
    void prepareDeal(int game);
    void startGame(int index);
    bool acceptNewDeal(int game);
    // A table other than the one seen last has come: it must be the same game.
    void acceptRebuilt(GameScene* rebuilt, const char* after);

    // The soak's own touches, at scene points.
    void touch(desktop::AutoPlayer::Phase phase, engine::Vec2 world);
    void tapAt(engine::Vec2 world, Change allowed, const char* what);
    void tapButton(int id, const char* what, Change allowed = Change::None);
    std::optional<engine::Vec2> buttonPoint(int id) const;
    std::optional<engine::Vec2> emptyPoint();

    void undo();
    void tapEmpty();
    void popup();
    void resize();
    void background();
    void endProcess();
    void forcedRebuild();
    bool waitForNewTable(const char* after);

    template <typename T>
    T uniform(T low, T high) {
        if constexpr (std::is_integral_v<T>) {
            return std::uniform_int_distribution<T>(low, high)(rng);
        } else {
            return std::uniform_real_distribution<T>(low, high)(rng);
        }
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    AppMain& app;
    const store_testing::ScratchStore& store;
    std::uint64_t runSeed;
    Figures figures;
    std::vector<std::string> failures;
    StatisticsLedger ledger;
    Sabotage sabotage;

    // The game being played.
    int game = -1;
    GameSeeds seeds;
    int step = 0;
    std::mt19937_64 rng;
    std::unique_ptr<desktop::AutoPlayer> bot;
    bool botTouching = false;
    GameScene* table = nullptr; // retained by the running scene
    int lastCount = 0;
    std::map<int, std::string> pilesAtCount;
    bool winSeen = false;
    bool justWon = false; // the win came at the last touch
    int dealtAtStep = 0;
    bool resumedSinceDeal = false;
    int gameFailures = 0;
    std::uint64_t trace = 0;
};

} // namespace soak
