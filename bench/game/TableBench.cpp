// The playing table's cost per frame and of its automatic moves, on the real game scene with the
// real data files. Frames are 1/60 s at 720 x 1280 on SDL's software renderer (the headless run
// and the slowest device path): the dealt table standing still, the deal's animation, and a run
// of five cards dragged by a finger through the view. The automatic-move chain that finishes a
// draw-one game runs with no renderer: its logic and the frames that play its moves out.
//
// BM_Window*: the desktop window's own path, a real 720 x 1280 window (a display is needed; run
// under xvfb-run) drawn in software into its surface, each frame redrawing only its damage and
// presenting only those rectangles: one frame of a card dragged, the clock's tick (a still
// second whose one drawn frame changes only the play-time label), the deal, the win's fly-off.
// `redrawn_share` is the share of the window's pixels redrawn per frame.

#include "app/ShadowRenderTexture.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Scene.h"
#include "engine/render/FontBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sdl/SdlSubsystem.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "game/CardSprite.h"
#include "game/GameScene.h"
#include "game/Lines.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr unsigned kSeed = 1;
constexpr std::intptr_t kFinger = 1;
// Longer than any animation of the table, the win's fly-off aside.
constexpr int kSettleLimit = 60 * 60;

enum class Output { None, Headless, Window };

// The engine as the desktop program brings it up, with a settings store of its own in a
// scratch directory and silent audio; with a headless software renderer, or a window drawn in
// software, when asked for.
class TableEngine {
public:
    explicit TableEngine(bool withRenderer)
        : TableEngine(withRenderer ? Output::Headless : Output::None) {}
    explicit TableEngine(Output output) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "klondike-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            dataDirectory = pattern;
        }
        engine::FileUtils::getInstance()->setDataDirectory(dataDirectory);
        engine::UserDefault::getInstance()->reload();
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        engine::FontBackend::install(engine::sdl::SdlFontBackend::create());
        engine::AudioEngine::setBackend(std::make_unique<engine::SilentAudioBackend>());

        engine::GLView* view = engine::GLView::create("bench");
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::FIXED_HEIGHT);
        director().setOpenGLView(view);
        if (output == Output::Headless) {
            renderer = engine::sdl::SdlRenderer::createHeadless(kWidth, kHeight);
        } else if (output == Output::Window && (std::getenv("DISPLAY") != nullptr) &&
                   (video = engine::sdl::SdlSubsystem::acquire(SDL_INIT_VIDEO))) {
            window = SDL_CreateWindow("table bench", SDL_WINDOWPOS_UNDEFINED,
                                      SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, SDL_WINDOW_SHOWN);
            renderer = window ? engine::sdl::SdlRenderer::createForWindow(window) : nullptr;
        }
        director().setRenderer(renderer.get());
        GameScene::setDealSeed(kSeed);
    }

    ~TableEngine() {
        engine::Director::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        engine::AudioEngine::setBackend(nullptr);
        renderer.reset();
        if (window) {
            SDL_DestroyWindow(window);
        }
        if (video) {
            engine::sdl::SdlSubsystem::release(SDL_INIT_VIDEO);
        }
        engine::FontBackend::install(nullptr);
        engine::ImageCodec::install(nullptr);
        GameScene::setDealSeed(std::nullopt);
        engine::FileUtils::getInstance()->setDataDirectory({});
        std::error_code ignored;
        std::filesystem::remove_all(dataDirectory, ignored);
    }
    TableEngine(const TableEngine&) = delete;
    TableEngine& operator=(const TableEngine&) = delete;

    static engine::Director& director() { return *engine::Director::getInstance(); }
    static void frame() { director().mainLoop(kFrame); }
    engine::sdl::SdlRenderer* getRenderer() const { return renderer.get(); }

    // A frame as the desktop window runs it: drawn only where something changed, and then only
    // those rectangles presented. Adds the pixels redrawn to `redrawn`.
    void windowFrame(double& redrawn) {
        const std::uint64_t drawn = director().getDrawnFrames();
        director().mainLoop(kFrame);
        if (director().getDrawnFrames() == drawn) {
            return;
        }
        renderer->present();
        const auto& damage = renderer->getFrameDamage();
        if (damage.empty()) {
            redrawn += double(kWidth) * kHeight;
        }
        for (const engine::PixelRect& part : damage) {
            redrawn += static_cast<double>(part.area());
        }
    }
    // Logic frames with no drawing (set-up between timed runs); the next drawn frame is whole.
    void untimedFrames(int count) {
        director().setRenderer(nullptr);
        for (int i = 0; i < count; ++i) {
            frame();
        }
        director().setRenderer(renderer.get());
        director().drawScene();
    }

    // A new dealt table on stage (its first frame run); null when it cannot be made.
    GameScene* startTable() {
        engine::Scene* scene = GameScene::createScene(0);
        GameScene* table = GameScene::findIn(scene);
        if (!table) {
            return nullptr;
        }
        if (director().getRunningScene()) {
            director().replaceScene(scene);
        } else {
            director().runWithScene(scene);
        }
        frame();
        return table;
    }

    // Frames until no card moves; the number of frames it took.
    static int settle(GameScene& table) {
        int frames = 0;
        while (!table.isAtRest() && frames < kSettleLimit) {
            frame();
            ++frames;
        }
        return frames;
    }

    void touch(int phase, engine::Vec2 scenePoint) {
        engine::GLView* view = director().getOpenGLView();
        float x = scenePoint.x;
        float y = static_cast<float>(kHeight) - scenePoint.y;
        const std::intptr_t id = kFinger;
        if (phase == 0) {
            view->handleTouchesBegin(1, &id, &x, &y);
        } else if (phase == 1) {
            view->handleTouchesMove(1, &id, &x, &y);
        } else {
            view->handleTouchesEnd(1, &id, &x, &y);
        }
    }

private:
    std::string dataDirectory;
    SDL_Window* window = nullptr; // owned
    bool video = false;
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
};

// A frame that draws exactly once: the director draws what changed, and a still frame is drawn
// on purpose, as a host that presents every frame would.
void drawnFrame() {
    engine::Director& director = TableEngine::director();
    const std::uint64_t drawn = director.getDrawnFrames();
    director.mainLoop(kFrame);
    if (director.getDrawnFrames() == drawn) {
        director.drawScene();
    }
}

void BM_StillTableFrame(benchmark::State& state) {
    TableEngine engine(true);
    GameScene* table = engine.startTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    TableEngine::settle(*table);
    for (auto _ : state) {
        drawnFrame();
    }
}
BENCHMARK(BM_StillTableFrame)->Unit(benchmark::kMillisecond);

// The same still table as the desktop program runs it: drawn only when something changed (the
// play-time display, every 0.1 s).
void BM_StillTableFrameDrawnOnChange(benchmark::State& state) {
    TableEngine engine(true);
    GameScene* table = engine.startTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    TableEngine::settle(*table);
    const std::uint64_t drawnBefore = TableEngine::director().getDrawnFrames();
    for (auto _ : state) {
        TableEngine::frame();
    }
    state.counters["drawn_share"] =
        static_cast<double>(TableEngine::director().getDrawnFrames() - drawnBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_StillTableFrameDrawnOnChange)->Unit(benchmark::kMicrosecond);

// Frames of the deal: 52 cards flying out, turning up, the first automatic moves. A new table is
// dealt, untimed, whenever the last one has settled.
void BM_DealFrame(benchmark::State& state) {
    TableEngine engine(true);
    GameScene* table = engine.startTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    const int dealFrames = TableEngine::settle(*table);
    table = engine.startTable();
    int frame = 0;
    for (auto _ : state) {
        if (frame == dealFrames) {
            state.PauseTiming();
            table = engine.startTable();
            frame = 0;
            state.ResumeTiming();
        }
        drawnFrame();
        ++frame;
    }
    state.counters["deal_frames"] = dealFrames;
}
BENCHMARK(BM_DealFrame)->Unit(benchmark::kMillisecond);

// Replaces every card by a new table of all 52: piles 0..5 as dealt (face down, the top card up),
// pile 6 two face-down cards under the run K, Q, J, 10, 9 of alternating colours, the rest in the
// stock. Returns pile 6's king.
CardSprite* tableWithARunOfFive(GameScene& table) {
    std::vector<ShadowRenderTexture*> shadows;
    for (engine::Node* child : table.getChildren()) {
        if (auto* shadow = dynamic_cast<ShadowRenderTexture*>(child)) {
            shadows.push_back(shadow);
        }
    }
    for (int line : kAllLines) {
        CardList* pile = table.pileForLine(line);
        for (const auto& card : *pile) {
            for (ShadowRenderTexture* shadow : shadows) {
                shadow->deleteNode(card);
            }
            card->removeFromParent();
        }
        pile->clear();
    }

    struct Identity {
        Suit suit;
        int val;
    };
    const std::vector<Identity> run = {
        {Spade, 13}, {Heart, 12}, {Club, 11}, {Diamond, 10}, {Spade, 9}};
    std::vector<Identity> others;
    for (int suit = Diamond; suit <= Spade; ++suit) {
        for (int val = 1; val <= 13; ++val) {
            const bool inRun = std::any_of(run.begin(), run.end(), [&](const Identity& card) {
                return card.suit == suit && card.val == val;
            });
            if (!inRun) {
                others.push_back({static_cast<Suit>(suit), val});
            }
        }
    }
    std::size_t next = 0;
    auto place = [&table](const Identity& id, int line, bool faceDown) {
        CardSprite* card = table.makeCardSprite(id.suit, id.val, faceDown);
        card->setLine(line);
        table.pileForLine(line)->push_back(card);
        return card;
    };
    for (int line = kFirstTableauLine; line < kLastTableauLine; ++line) {
        for (int i = 0; i <= line; ++i) {
            place(others[next++], line, i < line);
        }
    }
    place(others[next++], kLastTableauLine, true);
    place(others[next++], kLastTableauLine, true);
    CardSprite* king = nullptr;
    for (const Identity& id : run) {
        CardSprite* card = place(id, kLastTableauLine, false);
        king = king ? king : card;
    }
    while (next < others.size()) {
        place(others[next++], kDeckLine, true);
    }
    for (int line : kAllLines) {
        for (const auto& card : *table.pileForLine(line)) {
            card->setPosition(table.getCardPos(card));
        }
    }
    return king;
}

// A finger holds the run by its king and moves it a little every frame: five cards and their
// lifted shadows redrawn each time.
void BM_DragRunOfFiveFrame(benchmark::State& state) {
    TableEngine engine(true);
    GameScene* table = engine.startTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    TableEngine::settle(*table);
    CardSprite* king = tableWithARunOfFive(*table);
    TableEngine::frame();
    const engine::Rect box = king->getBoundingBox();
    const engine::Vec2 grip(box.getMidX(), box.getMaxY() - table->getFaceUpOffset() / 2);
    engine.touch(0, grip);
    if (table->getMovingCards().size() != 5) {
        state.SkipWithError("the finger did not pick up the run");
        return;
    }
    TableEngine::frame();
    int frame = 0;
    for (auto _ : state) {
        // Back and forth across 60 units, so the run stays on the screen.
        const float along = static_cast<float>(frame % 12 < 6 ? frame % 12 : 12 - frame % 12);
        engine.touch(1, grip + engine::Vec2(-along * 10, -along * 4));
        drawnFrame();
        ++frame;
    }
    engine.touch(2, grip);
}
BENCHMARK(BM_DragRunOfFiveFrame)->Unit(benchmark::kMillisecond);

// Every tableau card turned face up, each pile ordered from its highest card at the bottom to its
// lowest on top, so that the automatic moves can finish the game; 24 cards stay in the stock.
void faceUpTableau(GameScene& table) {
    for (int line = kFirstTableauLine; line <= kLastTableauLine; ++line) {
        CardList& pile = *table.pileForLine(line);
        std::stable_sort(pile.begin(), pile.end(),
                         [](const auto& a, const auto& b) { return a->getVal() > b->getVal(); });
        for (const auto& card : pile) {
            card->setSide(false);
            card->changeImage();
            card->setPosition(table.getCardPos(card));
        }
    }
}

// The whole chain of automatic moves that finishes a draw-one game: sending cards home, drawing
// and turning the waste over, cycle after cycle, then the frames (no renderer) until the last
// card has landed.
void BM_AutoMoveChainToWin(benchmark::State& state) {
    TableEngine engine(false);
    int frames = 0;
    int moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameScene* table = engine.startTable();
        if (!table) {
            state.SkipWithError("no table");
            return;
        }
        TableEngine::settle(*table);
        faceUpTableau(*table);
        const int before = table->getHistoryCount();
        state.ResumeTiming();

        table->autoMoveToHomecell(0.37f);
        frames = TableEngine::settle(*table);

        state.PauseTiming();
        if (!table->isClear()) {
            state.SkipWithError("the chain did not win the game");
            return;
        }
        moves = table->getHistoryCount() - before;
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["moves"] = moves;
}
BENCHMARK(BM_AutoMoveChainToWin)->Unit(benchmark::kMillisecond);

// ---- The window's own path

bool windowReady(TableEngine& engine, benchmark::State& state) {
    if (!engine.getRenderer()) {
        state.SkipWithError("no window (run under xvfb-run)");
        return false;
    }
    return true;
}

void reportShare(benchmark::State& state, double redrawn) {
    state.counters["redrawn_share"] =
        redrawn / (double(kWidth) * kHeight) /
        static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// One frame of a single card carried by the finger: the card and its lifted shadow, old and new
// places, redrawn and presented.
void BM_WindowDragFrame(benchmark::State& state) {
    TableEngine engine(Output::Window);
    if (!windowReady(engine, state)) {
        return;
    }
    GameScene* table = engine.startTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    TableEngine::settle(*table);
    const engine::Rect box = table->pileForLine(6)->back()->getBoundingBox();
    const engine::Vec2 grip(box.getMidX(), box.getMidY());
    engine.touch(0, grip);
    if (table->getMovingCards().size() != 1) {
        state.SkipWithError("the finger did not pick up the card");
        return;
    }
    double redrawn = 0;
    engine.windowFrame(redrawn);
    redrawn = 0;
    int frame = 0;
    for (auto _ : state) {
        // A circle of 150 units across the open felt, a full turn a second.
        const float angle = static_cast<float>(frame) * 6.2831853f / 60;
        engine.touch(
            1, grip + engine::Vec2(-200 + 150 * std::cos(angle), -400 + 150 * std::sin(angle)));
        engine.windowFrame(redrawn);
        ++frame;
    }
    reportShare(state, redrawn);
    engine.touch(2, grip);
}
BENCHMARK(BM_WindowDragFrame)->Unit(benchmark::kMillisecond);

// A still table for one second of frames: only the play-time label changes, once.
void BM_WindowClockTick(benchmark::State& state) {
    TableEngine engine(Output::Window);
    if (!windowReady(engine, state)) {
        return;
    }
    GameScene* table = engine.startTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    TableEngine::settle(*table);
    double redrawn = 0;
    for (int i = 0; i < 120; ++i) {
        engine.windowFrame(redrawn);
    }
    redrawn = 0;
    const std::uint64_t drawnBefore = TableEngine::director().getDrawnFrames();
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            engine.windowFrame(redrawn);
        }
    }
    reportShare(state, redrawn);
    state.counters["drawn_per_second"] =
        static_cast<double>(TableEngine::director().getDrawnFrames() - drawnBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowClockTick)->Unit(benchmark::kMillisecond);

// Frames of the deal; a new table is dealt, untimed, whenever the last one has settled.
void BM_WindowDealFrame(benchmark::State& state) {
    TableEngine engine(Output::Window);
    if (!windowReady(engine, state)) {
        return;
    }
    GameScene* table = engine.startTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    const int dealFrames = TableEngine::settle(*table);
    table = engine.startTable();
    double redrawn = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frame == dealFrames) {
            state.PauseTiming();
            table = engine.startTable();
            frame = 0;
            state.ResumeTiming();
        }
        engine.windowFrame(redrawn);
        ++frame;
    }
    reportShare(state, redrawn);
    state.counters["deal_frames"] = dealFrames;
}
BENCHMARK(BM_WindowDealFrame)->Unit(benchmark::kMillisecond);

// Frames of the win's fly-off: the automatic moves finish the game untimed, then every frame
// from the first card leaving until the last has gone is timed; then a new game.
void BM_WindowWinFlyOffFrame(benchmark::State& state) {
    TableEngine engine(Output::Window);
    if (!windowReady(engine, state)) {
        return;
    }
    GameScene* table = nullptr;
    int flyFrames = 0;
    // Deals a game, wins it with the automatic moves and stops where the kings leave.
    auto toFlyOff = [&]() -> bool {
        table = engine.startTable();
        if (!table) {
            return false;
        }
        TableEngine::settle(*table);
        faceUpTableau(*table);
        table->autoMoveToHomecell(0.37f);
        for (int i = 0; i < kSettleLimit && !(table->isClear() && table->pileForLine(13)->empty());
             ++i) {
            engine.untimedFrames(1);
        }
        return table->isClear() && table->pileForLine(13)->empty();
    };
    auto flying = [&table]() {
        for (engine::Node* child : table->getChildren()) {
            if (dynamic_cast<CardSprite*>(child) && child->getNumberOfRunningActions() > 0) {
                return true;
            }
        }
        return false;
    };
    if (!toFlyOff()) {
        state.SkipWithError("the game was not won");
        return;
    }
    double redrawn = 0;
    while (flying() && flyFrames < kSettleLimit) {
        engine.windowFrame(redrawn);
        ++flyFrames;
    }
    if (!toFlyOff()) {
        state.SkipWithError("the game was not won");
        return;
    }
    redrawn = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frame == flyFrames) {
            state.PauseTiming();
            toFlyOff();
            frame = 0;
            state.ResumeTiming();
        }
        engine.windowFrame(redrawn);
        ++frame;
    }
    reportShare(state, redrawn);
    state.counters["fly_off_frames"] = flyFrames;
}
BENCHMARK(BM_WindowWinFlyOffFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
