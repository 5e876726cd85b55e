#include "engine/nodes/RenderTexture.h"

#include "RenderFixture.h"
#include "engine/nodes/ClippingRectangleNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"

namespace render_test {
namespace {

// Draws its tracked node into its render texture on every visit, with the transform its parent
// gives, then itself: how the table's shadow layer uses the service.
class ShadowLike : public Node {
public:
    static ShadowLike* create(int w, int h, Node* tracked) {
        auto* layer = new ShadowLike();
        layer->init();
        layer->autorelease();
        layer->texture = RenderTexture::create(w, h);
        layer->texture->getSprite()->setColor(Color3B::BLACK);
        layer->texture->getSprite()->setOpacity(70);
        layer->addChild(layer->texture);
        layer->tracked = tracked;
        return layer;
    }
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override {
        if (renderer) {
            texture->beginWithClear(renderer, 0, 0, 0, 0);
            tracked->visit(renderer, parentTransform);
            texture->end();
        }
        Node::visit(renderer, parentTransform);
    }
    RenderTexture* texture = nullptr; // a child
    RefPtr<Node> tracked;
};

using RenderTexturePixelTest = PixelTest;

TEST_P(RenderTexturePixelTest, TintedDisplaySpriteCastsAnOffsetShadow) {
    Node* root = ColorLayer::create(kWhite, kWidth, kHeight);
    // The card itself is not on the table here, only its silhouette.
    Sprite* card = Sprite::createWithTexture(Texture2D::createWithImage(Image(40, 60, kRed)));
    card->setPosition(100, 100); // covers (80..120, 70..130)
    auto* shadow = ShadowLike::create(kWidth, kHeight, card);
    shadow->setPosition(kWidth / 2 + 10, kHeight / 2 - 6); // the picture moves by (10, -6)
    // A clip active around the layer must survive the off-screen pass.
    auto* square = ColorLayer::create(kBlue, 40, 40);
    square->setPosition(140, 140);

    const std::uint64_t serialBefore = Node::getChangeSerial();
    renderer->beginFrame(kBlack);
    root->visit(renderer.get(), AffineTransform::identity());
    renderer->pushScissor(Rect(0, 0, 160, 160));
    shadow->visit(renderer.get(), AffineTransform::identity());
    EXPECT_TRUE(renderer->isScissorEnabled());
    EXPECT_EQ(renderer->getScissorRect(), Rect(0, 0, 160, 160));
    EXPECT_EQ(renderer->getRenderTarget(), nullptr);
    square->visit(renderer.get(), AffineTransform::identity());
    renderer->popScissor();
    renderer->endFrame();
    const Image frame = renderer->readPixels();
    // A pass inside a frame is drawn with that frame: it asks for no frame after it.
    EXPECT_EQ(Node::getChangeSerial(), serialBefore);

    // White under 70/255 of black.
    const Color4B shade{185, 185, 185, 255};
    EXPECT_TRUE(colorNear(at(frame, 100 + 10, 100 - 6), shade));
    EXPECT_TRUE(colorNear(at(frame, 80 + 10, 70 - 6), shade)); // the silhouette's corner
    EXPECT_TRUE(colorNear(at(frame, 80 + 9, 100), kWhite));    // left of it
    EXPECT_TRUE(colorNear(at(frame, 100, 130 - 6), kWhite));   // above it
    EXPECT_TRUE(colorNear(at(frame, 150, 150), kBlue));        // inside the clip
    EXPECT_TRUE(colorNear(at(frame, 170, 170), kWhite));       // the clip came back
}

TEST_P(RenderTexturePixelTest, PictureStaysUntilRedrawnAndBeginWithoutClearKeepsIt) {
    auto* target = RenderTexture::create(kWidth, kHeight);
    target->setPosition(kWidth / 2, kHeight / 2);
    EXPECT_EQ(target->getContentSize(), Size(kWidth, kHeight));
    Sprite* left = Sprite::createWithTexture(Texture2D::createWithImage(Image(20, 20, kRed)));
    left->setPosition(50, 100);
    Sprite* right = Sprite::createWithTexture(Texture2D::createWithImage(Image(20, 20, kGreen)));
    right->setPosition(150, 100);

    target->beginWithClear(renderer.get(), 0, 0, 1, 1);
    left->visit(renderer.get(), AffineTransform::identity());
    target->end();
    target->begin(renderer.get()); // adds to the picture
    right->visit(renderer.get(), AffineTransform::identity());
    target->end();

    Image frame = drawFrame(target);
    EXPECT_TRUE(colorNear(at(frame, 50, 100), kRed));
    EXPECT_TRUE(colorNear(at(frame, 150, 100), kGreen));
    EXPECT_TRUE(colorNear(at(frame, 100, 100), kBlue));
    // Frames without a pass show the same picture.
    frame = drawFrame(target);
    EXPECT_TRUE(colorNear(at(frame, 50, 100), kRed));
}

TEST_P(RenderTexturePixelTest, ScaledDisplayShowsEveryNewPicture) {
    // Two frame pixels per scene unit: the display sprite is drawn scaled.
    renderer->setViewScale(2, 2);
    auto* target = RenderTexture::create(100, 100);
    target->setPosition(50, 50);
    Sprite* block = Sprite::createWithTexture(Texture2D::createWithImage(Image(20, 20, kWhite)));
    block->setPosition(50, 50);
    for (const Color3B& colour : {Color3B{255, 0, 0}, Color3B{0, 255, 0}}) {
        block->setColor(colour);
        target->beginWithClear(renderer.get(), 0, 0, 0, 0);
        block->visit(renderer.get(), AffineTransform::identity());
        target->end();
        const Image frame = drawFrame(target);
        EXPECT_TRUE(colorNear(at(frame, 100, 100), Color4B(colour, 255)));
        EXPECT_TRUE(colorNear(at(frame, 100, 125), kBlack));
    }
}

TEST_P(RenderTexturePixelTest, FirstShownInsideAClipLeavesTheClipInPlace) {
    // The inner texture is made on the device only when first drawn: in the middle of a clip,
    // itself inside another render target's pass.
    auto* clip = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
    auto* inner = RenderTexture::create(20, 20);
    inner->setPosition(25, 25);
    clip->addChild(inner);
    clip->addChild(ColorLayer::create(kWhite, kWidth, kHeight), 1);
    auto* outer = RenderTexture::create(kWidth, kHeight);
    outer->setPosition(kWidth / 2, kHeight / 2);

    outer->beginWithClear(renderer.get(), 0, 0, 0, 1);
    clip->visit(renderer.get(), AffineTransform::identity());
    outer->end();
    const Image frame = drawFrame(outer);
    EXPECT_TRUE(colorNear(at(frame, 40, 40), kWhite));
    EXPECT_TRUE(colorNear(at(frame, 60, 60), kBlack));
}

TEST_P(RenderTexturePixelTest, TintedPictureRedrawnInPartShowsTheNewPartAndKeepsTheRest) {
    Node* root = ColorLayer::create(kWhite, kWidth, kHeight);
    auto* target = RenderTexture::create(kWidth, kHeight);
    target->setPosition(kWidth / 2, kHeight / 2);
    target->getSprite()->setColor(Color3B::BLACK);
    target->getSprite()->setOpacity(70);
    root->addChild(target);
    auto square = [](float x, float y) {
        Sprite* s = Sprite::createWithTexture(Texture2D::createWithImage(Image(20, 20, kRed)));
        s->setPosition(x, y);
        return s;
    };
    const Color4B shade{185, 185, 185, 255}; // white under 70/255 of black

    target->beginWithClear(renderer.get(), 0, 0, 0, 0);
    square(50, 100)->visit(renderer.get(), AffineTransform::identity());
    square(150, 100)->visit(renderer.get(), AffineTransform::identity());
    target->end();
    Image frame = drawFrame(root);
    ASSERT_TRUE(colorNear(at(frame, 50, 100), shade));

    // Only the left part is redrawn: its square moves down, the right one stays as it was.
    target->begin(renderer.get());
    renderer->pushScissor(Rect(20, 40, 60, 90));
    renderer->clear(Color4B::TRANSPARENT);
    square(50, 60)->visit(renderer.get(), AffineTransform::identity());
    renderer->popScissor();
    target->end();
    frame = drawFrame(root);
    EXPECT_TRUE(colorNear(at(frame, 50, 60), shade));
    EXPECT_TRUE(colorNear(at(frame, 50, 100), kWhite));
    EXPECT_TRUE(colorNear(at(frame, 150, 100), shade));
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderTexturePixelTest,
                         testing::Values(Backend::Software, Backend::Window, Backend::WindowGl),
                         backendName);

} // namespace
} // namespace render_test
