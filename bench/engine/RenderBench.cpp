// The cost of drawing one frame of the card table at 720 x 1280 on SDL's software renderer (the
// headless run and the slowest device path): a covering background and 60 card sprites from one
// atlas, all axis-aligned or with a few turned as they are while flying off at the win; the same
// frame with the shadow layer's off-screen pass redrawing every card; and a still table showing
// its two shadow layers.

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kCards = 60;
constexpr float kCardScale = 0.4865f; // the table's card scale at 720 x 1280

// A sheet of 10 x 6 card pictures of 200 x 300 with transparent rounded corners, as the card
// atlas has them.
Image cardSheet() {
    Image sheet(10 * 202 + 2, 6 * 302 + 2);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 10; ++column) {
            const int x0 = 2 + column * 202, y0 = 2 + row * 302;
            const Color4B face(static_cast<std::uint8_t>(120 + column * 12),
                               static_cast<std::uint8_t>(80 + row * 25), 200, 255);
            sheet.fillRect(x0, y0, 200, 300, face);
            sheet.fillRect(x0 + 20, y0 + 20, 40, 60, Color4B::BLACK);
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 12; ++x) {
                    if ((12 - x) * (12 - x) + (12 - y) * (12 - y) > 144) {
                        for (const auto& [cx, cy] :
                             {std::pair{x, y}, {199 - x, y}, {x, 299 - y}, {199 - x, 299 - y}}) {
                            sheet.setPixel(x0 + cx, y0 + cy, Color4B::TRANSPARENT);
                        }
                    }
                }
            }
        }
    }
    return sheet;
}

struct Table {
    std::unique_ptr<sdl::SdlRenderer> renderer;
    RefPtr<Node> root;
    std::vector<Sprite*> cards; // retained by root
};

// Seven fanned tableau piles, the waste and the foundations: 60 cards, mostly overlapping.
Table makeTable(int turnedCards) {
    Table table;
    table.renderer = sdl::SdlRenderer::createHeadless(kWidth, kHeight);
    Texture2D* sheet = Texture2D::createWithImage(cardSheet());
    Node* root = Node::create();
    table.root = root;

    Sprite* background = Sprite::createWithTexture(
        Texture2D::createWithImage(Image(852, 1136, Color4B(20, 90, 40, 255))));
    background->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    background->setScale(1280.0f / 1136);
    root->addChild(background);

    for (int i = 0; i < kCards; ++i) {
        const int column = i % 10, row = (i / 10) % 6;
        SpriteFrame* frame =
            SpriteFrame::create(sheet, Rect(2.0f + column * 202, 2.0f + row * 302, 200, 300));
        Sprite* card = Sprite::createWithSpriteFrame(frame);
        card->setScale(kCardScale);
        const int pile = i % 8, depth = i / 8;
        card->setPosition(60.0f + pile * 85.0f, 1000.0f - depth * 55.0f);
        if (i < turnedCards) {
            card->setRotation(12.0f + 25.0f * i);
        }
        root->addChild(card);
        table.cards.push_back(card);
    }
    return table;
}

void drawFrame(Table& table) {
    table.renderer->beginFrame(Color4B::BLACK);
    table.root->visit(table.renderer.get(), AffineTransform::identity());
    table.renderer->endFrame();
}

void BM_TableFrame(benchmark::State& state) {
    Director::getInstance();
    Table table = makeTable(static_cast<int>(state.range(0)));
    drawFrame(table); // uploads the textures
    for (auto _ : state) {
        drawFrame(table);
    }
    state.counters["draw_calls"] = static_cast<double>(table.renderer->getDrawCallCount());
    table = Table();
    AutoreleasePool::getInstance().clear();
    Director::destroyInstance();
}
BENCHMARK(BM_TableFrame)->ArgName("turned")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// Every card drawn again into a screen-sized render texture, shown tinted at opacity 70.
void BM_TableFrameWithShadowPass(benchmark::State& state) {
    Director::getInstance();
    Table table = makeTable(0);
    RenderTexture* shadow = RenderTexture::create(kWidth, kHeight);
    shadow->getSprite()->setColor(Color3B::BLACK);
    shadow->getSprite()->setOpacity(70);
    shadow->setPosition(kWidth * 0.505f, kHeight * 0.497f);
    table.root->addChild(shadow, -1);
    for (auto _ : state) {
        table.renderer->beginFrame(Color4B::BLACK);
        shadow->beginWithClear(table.renderer.get(), 0, 0, 0, 0);
        for (Sprite* card : table.cards) {
            card->visit(table.renderer.get(), AffineTransform::identity());
        }
        shadow->end();
        table.root->visit(table.renderer.get(), AffineTransform::identity());
        table.renderer->endFrame();
    }
    table = Table();
    AutoreleasePool::getInstance().clear();
    Director::destroyInstance();
}
BENCHMARK(BM_TableFrameWithShadowPass)->Unit(benchmark::kMillisecond);

// A still table: both shadow layers show the pictures of their last pass, one quad each.
void BM_TableFrameWithStillShadows(benchmark::State& state) {
    Director::getInstance();
    Table table = makeTable(0);
    for (const Vec2& place :
         {Vec2(kWidth * 0.505f, kHeight * 0.497f), Vec2(kWidth * 0.511f, kHeight * 0.494f)}) {
        RenderTexture* shadow = RenderTexture::create(kWidth, kHeight);
        shadow->getSprite()->setColor(Color3B::BLACK);
        shadow->getSprite()->setOpacity(70);
        shadow->setPosition(place);
        shadow->beginWithClear(table.renderer.get(), 0, 0, 0, 0);
        for (Sprite* card : table.cards) {
            card->visit(table.renderer.get(), AffineTransform::identity());
        }
        shadow->end();
        table.root->addChild(shadow, -1);
    }
    for (auto _ : state) {
        drawFrame(table);
    }
    table = Table();
    AutoreleasePool::getInstance().clear();
    Director::destroyInstance();
}
BENCHMARK(BM_TableFrameWithStillShadows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
