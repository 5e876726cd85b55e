#include "engine/render/Renderer.h"

#include "RenderFixture.h"
#include "engine/app/GLView.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"

namespace render_test {
namespace {

class RendererTest : public RenderFixture, public testing::Test {
protected:
    void SetUp() override { setUpEngine(); }
    void TearDown() override { tearDownEngine(); }
};

TEST_F(RendererTest, TexturesOutliveTheRendererThatHeldThem) {
    writePng("block.png", Image(20, 20, kGreen));
    Sprite* sprite = Sprite::create("block.png");
    sprite->setPosition(100, 100);
    RefPtr<Sprite> keep = sprite;
    Texture2D* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    RenderTexture* target = RenderTexture::create(50, 50);
    RefPtr<RenderTexture> keepTarget = target;

    ASSERT_TRUE(makeRenderer(Backend::Software));
    target->beginWithClear(renderer.get(), 1, 0, 0, 1);
    target->end();
    EXPECT_TRUE(colorNear(at(drawFrame(sprite), 100, 100), kGreen));
    EXPECT_EQ(texture->getBackendOwner(), renderer.get());
    EXPECT_FALSE(texture->hasPixels()); // the file can give them again

    renderer.reset(); // the window went away, say
    EXPECT_EQ(texture->getBackendOwner(), nullptr);
    EXPECT_EQ(target->getTexture()->getBackendOwner(), nullptr);

    ASSERT_TRUE(makeRenderer(Backend::Software));
    EXPECT_TRUE(colorNear(at(drawFrame(sprite), 100, 100), kGreen));
    // A render target's picture lives in the renderer: a new one starts transparent.
    target->setPosition(100, 100);
    EXPECT_TRUE(colorNear(at(drawFrame(target, kBlue), 100, 100), kBlue));
    EXPECT_TRUE(log.empty());
}

TEST_F(RendererTest, DirectorFramesEachDrawingWithTheViewsFitting) {
    ASSERT_TRUE(makeRenderer(Backend::Software));
    Director* director = Director::getInstance();
    GLView* view = GLView::create("test");
    view->setFrameSize(kWidth, kHeight);
    // Shown whole and centred: 2 pixels per unit, bars of 50 pixels above and below.
    view->setDesignResolutionSize(100, 50, ResolutionPolicy::SHOW_ALL);
    director->setOpenGLView(view);
    director->setRenderer(renderer.get());

    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(kWhite, 100, 50));
    Sprite* block = Sprite::createWithTexture(Texture2D::createWithImage(Image(10, 10, kRed)));
    block->setPosition(20, 20); // pixels 30..50 across, 140..160 down from the top
    scene->addChild(block);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);

    const Image frame = renderer->readPixels();
    EXPECT_TRUE(colorNear(at(frame, 40, 80), kRed)); // scene (20, 20)
    EXPECT_TRUE(colorNear(at(frame, 52, 80), kWhite));
    EXPECT_TRUE(colorNear(at(frame, 100, 149), kWhite)); // scene top edge
    EXPECT_TRUE(colorNear(at(frame, 100, 150), kBlack)); // the bar above
    EXPECT_TRUE(colorNear(at(frame, 100, 49), kBlack));  // the bar below
    director->setRenderer(nullptr);
}

// A tall picture goes up in bands of rows; every row lands where it belongs, across the seams.
class TallPictureTest : public PixelTest {};

TEST_P(TallPictureTest, EveryRowLandsInPlaceAcrossTheUploadBands) {
    constexpr int kTall = 1400; // several bands of a 200-pixel-wide picture
    auto rowColor = [](int row) {
        return Color4B{static_cast<std::uint8_t>((row * 37) & 255),
                       static_cast<std::uint8_t>((row / 256) * 40), 50, 255};
    };
    Image picture(kWidth, kTall);
    for (int row = 0; row < kTall; ++row) {
        picture.fillRect(0, row, kWidth, 1, rowColor(row));
    }
    Texture2D* texture = Texture2D::createWithImage(std::move(picture));
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    RefPtr<Sprite> keep = sprite;
    sprite->setAnchorPoint({0, 0});
    // Picture rows first..first+199 fill the frame, top row first.
    for (int first = 0; first < kTall; first += kHeight) {
        sprite->setPosition(0, static_cast<float>(first + kHeight - kTall));
        const Image frame = drawFrame(sprite);
        for (int row = first; row < first + kHeight; ++row) {
            ASSERT_TRUE(colorNear(frame.pixelAt(kWidth / 2, row - first), rowColor(row)))
                << "picture row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TallPictureTest,
                         testing::Values(Backend::Software, Backend::Window), backendName);

} // namespace
} // namespace render_test
