// The real table drawn by damage, frame after frame, against the same frames drawn whole: the
// deal, a card dragged with its lifted shadow, the automatic moves to the win and its fly-off.

#include "app/ShadowRenderTexture.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/render/FontBackend.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "game/CardSprite.h"
#include "game/GameScene.h"
#include "tests/support/EngineScope.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr std::intptr_t kFinger = 1;

struct Picture {
    std::string when;
    engine::Image image;
};

struct Played {
    std::vector<Picture> pictures;
    std::uint64_t drawnFrames = 0;
    std::int64_t redrawnPixels = 0; // summed over the frames drawn
    bool dragged = false;
    bool won = false;
};

// One whole run of the table on a headless renderer, redrawing only damage or every frame whole.
// Both runs take the same deal and the same touches at the same frames.
class TableRun {
public:
    // `scale`: frame pixels per design unit. Below 1 every edge goes through the view's scaling;
    // at 1 pictures are copied texel for texel (and the shadows' tinted copies are refreshed
    // only where they changed).
    TableRun(bool partial, float scale)
        : scale(scale) {
        engine::FileUtils::getInstance()->setDataDirectory(dataDirectory.path());
        engine::UserDefault::getInstance()->reload();
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        engine::FontBackend::install(engine::sdl::SdlFontBackend::create());
        engine::AudioEngine::setBackend(std::make_unique<engine::SilentAudioBackend>());
        engine::GLView* view = engine::GLView::create("damage");
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth / scale, kHeight / scale,
                                      engine::ResolutionPolicy::FIXED_HEIGHT);
        director().setOpenGLView(view);
        renderer = engine::sdl::SdlRenderer::createHeadless(kWidth, kHeight);
        director().setRenderer(renderer.get());
        director().setPartialRedraw(partial);
        GameScene::setDealSeed(3);
        std::srand(11); // the win's fly-off draws from rand
        engine::ParticleSystem::setRandomSeed(5);
    }
    ~TableRun() {
        // The scene graph and the caches go while the renderer that made their textures exists.
        test_support::EngineScope::reset();
        renderer.reset();
        GameScene::setDealSeed(std::nullopt);
    }
    TableRun(const TableRun&) = delete;
    TableRun& operator=(const TableRun&) = delete;

    Played play() {
        Played played;
        engine::Scene* scene = GameScene::createScene(0);
        if (!scene || scene->getChildren().empty()) {
            ADD_FAILURE() << "no table";
            return played;
        }
        auto* table = dynamic_cast<GameScene*>(scene->getChildren().front());
        director().runWithScene(scene);
        auto frames = [&](int count, int every, const char* what) {
            for (int i = 1; i <= count; ++i) {
                step(played);
                if (i % every == 0) {
                    played.pictures.push_back({std::string(what) + " frame " + std::to_string(i),
                                               renderer->readPixels()});
                }
            }
        };
        frames(240, 6, "deal");

        // The top card of the rightmost pile, dragged in a circle and let go.
        const CardList& pile = *table->pileForLine(6);
        const engine::Rect box = pile.back()->getBoundingBox();
        const engine::Vec2 grip(box.getMidX(), box.getMidY());
        touch(0, grip);
        played.dragged = table->getMovingCards().size() == 1;
        for (int i = 1; i <= 40; ++i) {
            const float angle = static_cast<float>(i) * 0.16f;
            touch(1, grip + engine::Vec2(-150 + 150 * std::cos(angle), -200 * std::sin(angle)));
            step(played);
            if (i % 4 == 0) {
                played.pictures.push_back(
                    {"drag frame " + std::to_string(i), renderer->readPixels()});
            }
        }
        touch(2, grip + engine::Vec2(-150, -300));
        frames(60, 5, "drop");

        // Every tableau card face up, highest at the bottom: the automatic moves win the game.
        for (int line = 0; line < 7; ++line) {
            CardList& cards = *table->pileForLine(line);
            std::stable_sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) {
                return a->getVal() > b->getVal();
            });
            for (const auto& card : cards) {
                card->setSide(false);
                card->changeImage();
                card->setPosition(table->getCardPos(card));
            }
        }
        table->autoMoveToHomecell(0.37f);
        frames(1500, 25, "win");
        played.won = table->isClear();
        played.drawnFrames = director().getDrawnFrames();
        return played;
    }

private:
    static engine::Director& director() { return *engine::Director::getInstance(); }

    void step(Played& played) {
        const std::uint64_t before = director().getDrawnFrames();
        director().mainLoop(kFrame);
        if (director().getDrawnFrames() != before) {
            const std::vector<engine::PixelRect>& damage = renderer->getFrameDamage();
            if (damage.empty()) {
                played.redrawnPixels += std::int64_t{kWidth} * kHeight;
            }
            for (const engine::PixelRect& part : damage) {
                played.redrawnPixels += part.area();
            }
        }
    }

    void touch(int phase, engine::Vec2 scenePoint) {
        engine::GLView* view = director().getOpenGLView();
        float x = scenePoint.x * scale;
        float y = static_cast<float>(kHeight) - scenePoint.y * scale;
        const std::intptr_t id = kFinger;
        if (phase == 0) {
            view->handleTouchesBegin(1, &id, &x, &y);
        } else if (phase == 1) {
            view->handleTouchesMove(1, &id, &x, &y);
        } else {
            view->handleTouchesEnd(1, &id, &x, &y);
        }
    }

    float scale = 1;
    test_support::ScratchDirectory dataDirectory; // the settings store of this run
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
};

Played playTable(bool partial, float scale) {
    TableRun run(partial, scale);
    return run.play();
}

class TableDamageTest : public testing::TestWithParam<float> {};

TEST_P(TableDamageTest, DamageDrawsTheDealADragTheShadowsAndTheWinExactlyAsWholeFrames) {
    const Played whole = playTable(false, GetParam());
    const Played partial = playTable(true, GetParam());
    ASSERT_TRUE(whole.dragged && partial.dragged) << "the finger picked up the card";
    ASSERT_TRUE(whole.won && partial.won);
    ASSERT_EQ(partial.pictures.size(), whole.pictures.size());
    for (std::size_t i = 0; i < whole.pictures.size(); ++i) {
        const engine::Image& a = whole.pictures[i].image;
        const engine::Image& b = partial.pictures[i].image;
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        std::size_t differing = 0;
        int largest = 0;
        for (std::size_t p = 0; p < a.pixels.size(); ++p) {
            const int step = std::abs(int(a.pixels[p]) - int(b.pixels[p]));
            differing += step != 0;
            largest = std::max(largest, step);
        }
        EXPECT_EQ(differing, 0u) << whole.pictures[i].when << ": largest difference " << largest;
    }

    // The damage path redraws a small share of what whole frames do.
    EXPECT_LT(partial.redrawnPixels * 4, whole.redrawnPixels);
}

INSTANTIATE_TEST_SUITE_P(Scales, TableDamageTest, testing::Values(0.75f, 1.0f),
                         [](const testing::TestParamInfo<float>& info) {
                             return info.param == 1.0f ? std::string("Unscaled")
                                                       : std::string("Scaled");
                         });

} // namespace
