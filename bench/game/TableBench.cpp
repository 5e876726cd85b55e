// The playing table's cost per frame and of its automatic moves, on the real game scene with the
// real data files. Frames are 1/60 s at 720 x 1280 on SDL's software renderer (the headless run
// and the slowest device path): the dealt table standing still, the deal's animation, and a run
// of five cards dragged by a finger through the view. The automatic-move chain that finishes a
// draw-one game runs with no renderer: its logic and the frames that play its moves out.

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
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "game/CardSprite.h"
#include "game/GameScene.h"
#include "game/Lines.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The engine as the desktop program brings it up, with a settings store of its own in a
// scratch directory and silent audio; with a headless software renderer when asked for.
class TableEngine {
public:
    explicit TableEngine(bool withRenderer) {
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
        if (withRenderer) {
            renderer = engine::sdl::SdlRenderer::createHeadless(kWidth, kHeight);
            director().setRenderer(renderer.get());
        }
        GameScene::setDealSeed(kSeed);
    }

    ~TableEngine() {
        engine::Director::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        engine::AudioEngine::setBackend(nullptr);
        renderer.reset();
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

} // namespace

BENCHMARK_MAIN();
