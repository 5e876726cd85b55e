// The software renderer's own blits of prepared copies onto the screen against the bytes SDL's
// renderer gives for the same drawing (the copy tinted by SDL, then blended by SDL under the
// clip), for pictures inside, overhanging every edge and cut by a clip, of awkward sizes.

#include "RenderFixture.h"
#include "engine/nodes/ClippingRectangleNode.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/DamageRegion.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace render_test {
namespace {

// Every alpha over the picture, colours running other ways.
Image picture(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y,
                           Color4B(static_cast<std::uint8_t>(x * 9 + y),
                                   static_cast<std::uint8_t>(y * 5),
                                   static_cast<std::uint8_t>(255 - x * 3),
                                   static_cast<std::uint8_t>((x * 7 + y * 31) & 0xff)));
        }
    }
    return image;
}

constexpr Color4B kClear{30, 60, 90, 200};
constexpr Color4B kTint{250, 128, 200, 180};

// SDL's renderer alone on a surface like the headless one: pictures tinted into a target by a
// plain copy, then copied or blended from there at device pixels under a clip, as the old path
// drew. Read back as RGBA, rows top first.
class SdlReference {
public:
    explicit SdlReference(int size = RenderFixture::kWidth) {
        screen = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
        EXPECT_NE(renderer, nullptr) << SDL_GetError();
    }
    ~SdlReference() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(screen);
    }
    SdlReference(const SdlReference&) = delete;
    SdlReference& operator=(const SdlReference&) = delete;

    void fill(const std::optional<SDL_Rect>& rect, Color4B color) {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        if (rect) {
            SDL_RenderFillRect(renderer, &*rect);
        } else {
            SDL_RenderClear(renderer);
        }
    }
    void draw(const Image& image, Color4B tint, int x, int y, const std::optional<SDL_Rect>& clip,
              SDL_BlendMode blend) {
        SDL_Texture* source = SDL_CreateTexture(
            renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        SDL_UpdateTexture(source, nullptr, image.pixels.data(), image.width * 4);
        SDL_Texture* tinted =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              image.width, image.height);
        SDL_SetRenderTarget(renderer, tinted);
        SDL_SetTextureColorMod(source, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(source, tint.a);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderSetClipRect(renderer, clip ? &*clip : nullptr);
        SDL_SetTextureBlendMode(tinted, blend);
        const SDL_Rect to{x, y, image.width, image.height};
        SDL_RenderCopy(renderer, tinted, nullptr, &to);
        SDL_RenderFlush(renderer);
        SDL_DestroyTexture(tinted);
        SDL_DestroyTexture(source);
    }
    void fillBlended(const SDL_Rect& rect, Color4B color, const SDL_Rect& clip) {
        SDL_RenderSetClipRect(renderer, &clip);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(renderer, &rect);
        SDL_RenderFlush(renderer);
    }
    Image read() {
        Image out(screen->w, screen->h);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(),
                             screen->w * 4);
        return out;
    }

private:
    SDL_Surface* screen = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// Bytes that differ; the window's surface keeps no alpha, so there only the colour counts.
int differingBytes(const Image& ours, const Image& sdl, bool withAlpha) {
    EXPECT_EQ(ours.width, sdl.width);
    EXPECT_EQ(ours.height, sdl.height);
    if (ours.pixels.size() != sdl.pixels.size()) {
        return -1;
    }
    int differing = 0;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        if ((withAlpha || i % 4 != 3) && ours.pixels[i] != sdl.pixels[i]) {
            ++differing;
        }
    }
    return differing;
}

using SdlRendererPixelTest = PixelTest;

TEST_P(SdlRendererPixelTest, TintedPictureOnScreenEqualsSdlsOwnBlend) {
    struct Case {
        int w, h;                     // the picture
        int x, y;                     // its top-left corner on the screen, device pixels
        std::optional<SDL_Rect> clip; // device pixels
    };
    constexpr int kSize = kWidth;
    const Case cases[] = {
        {37, 23, 20, 30, std::nullopt},               // inside, odd sizes
        {1, 1, 199, 0, std::nullopt},                 // a lone pixel in a corner
        {3, 50, -2, 100, std::nullopt},               // overhanging the left edge
        {45, 31, 180, 185, std::nullopt},             // overhanging the right and bottom
        {60, 40, 70, -25, std::nullopt},              // overhanging the top
        {64, 64, 40, 40, SDL_Rect{50, 61, 33, 7}},    // cut by a clip on every side
        {50, 50, 100, 100, SDL_Rect{0, 0, 120, 200}}, // a clip cutting the right part only
        {20, 20, 10, 10, SDL_Rect{150, 150, 20, 20}}, // a clip elsewhere: nothing drawn
    };
    for (const Case& c : cases) {
        const Image image = picture(c.w, c.h);
        Node* root = Node::create();
        Node* parent = root;
        if (c.clip) {
            // Scene units are device pixels here, y upwards.
            auto* clip = ClippingRectangleNode::create(Rect(
                static_cast<float>(c.clip->x), static_cast<float>(kSize - c.clip->y - c.clip->h),
                static_cast<float>(c.clip->w), static_cast<float>(c.clip->h)));
            root->addChild(clip);
            parent = clip;
        }
        Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithImage(image));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(static_cast<float>(c.x), static_cast<float>(kSize - c.y - c.h));
        sprite->setColor(Color3B(kTint.r, kTint.g, kTint.b));
        sprite->setOpacity(kTint.a);
        parent->addChild(sprite);

        drawFrame(root, kClear); // SDL draws a copy's first use; ours from the second on
        const Image ours = drawFrame(root, kClear);
        SdlReference sdl;
        sdl.fill(std::nullopt, kClear);
        sdl.draw(image, kTint, c.x, c.y, c.clip, SDL_BLENDMODE_BLEND);
        EXPECT_EQ(differingBytes(ours, sdl.read(), GetParam() == Backend::Software), 0)
            << c.w << "x" << c.h << " at " << c.x << "," << c.y << (c.clip ? " clipped" : "");
    }
}

// Into a render target (a shadow layer's pass): cleared transparent, pictures overlapping so
// that the target's own alpha is blended too, one overhanging and one under a clip.
TEST_P(SdlRendererPixelTest, TintedPicturesInARenderTargetEqualSdlsOwnBlend) {
    constexpr int kSize = kWidth;
    struct Placed {
        Image image;
        int x, y; // top-left texel
    };
    const Placed pictures[] = {
        {picture(61, 47), 20, 30}, {picture(33, 70), 50, 50}, {picture(40, 40), 180, 170}};
    const SDL_Rect clip{30, 20, 120, 90};
    auto* target = RenderTexture::create(kSize, kSize);
    auto* clipNode = ClippingRectangleNode::create(
        Rect(static_cast<float>(clip.x), static_cast<float>(kSize - clip.y - clip.h),
             static_cast<float>(clip.w), static_cast<float>(clip.h)));
    Node* root = Node::create();
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        const Placed& p = pictures[i];
        Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithImage(p.image));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(static_cast<float>(p.x),
                            static_cast<float>(kSize - p.y - p.image.height));
        sprite->setColor(Color3B(kTint.r, kTint.g, kTint.b));
        sprite->setOpacity(kTint.a);
        (i == 1 ? static_cast<Node*>(clipNode) : root)->addChild(sprite);
    }
    root->addChild(clipNode);
    Image ours;
    for (int pass = 0; pass < 2; ++pass) { // the second with our loop
        target->beginWithClear(renderer.get(), 0, 0, 0, 0);
        root->visit(renderer.get(), AffineTransform::identity());
        ours = renderer->readPixels();
        target->end();
    }

    SdlReference sdl;
    sdl.fill(std::nullopt, Color4B(0, 0, 0, 0));
    sdl.draw(pictures[0].image, kTint, pictures[0].x, pictures[0].y, std::nullopt,
             SDL_BLENDMODE_BLEND);
    sdl.draw(pictures[2].image, kTint, pictures[2].x, pictures[2].y, std::nullopt,
             SDL_BLENDMODE_BLEND);
    sdl.draw(pictures[1].image, kTint, pictures[1].x, pictures[1].y, clip, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(differingBytes(ours, sdl.read(), true), 0);
}

// Our loops' draws into a target are written back to SDL later than they are made: SDL's own
// draws before and between them (here blended fills) must still land in drawing order.
TEST_P(SdlRendererPixelTest, OurAndSdlsDrawsIntoARenderTargetLandInDrawingOrder) {
    // A part of a few cards' size is held between our draws; a bigger one goes draw by draw.
    struct Case {
        int size;      // of the square target
        SDL_Rect part; // cleared and drawn in, under a clip
    };
    for (const Case& c : {Case{kWidth, {20, 30, 120, 100}}, Case{400, {10, 20, 380, 300}}}) {
        SCOPED_TRACE(c.size);
        const int size = c.size;
        const Image under = picture(61, 47);
        const Image over = picture(40, 52);
        const SDL_Rect before{0, 0, 100, 90}; // filled by SDL before the part is cleared
        const SDL_Rect fill{40, 50, 70, 40};
        const Color4B fillColor{200, 40, 10, 120};
        auto scene = [size](const SDL_Rect& r) {
            return Rect(static_cast<float>(r.x), static_cast<float>(size - r.y - r.h),
                        static_cast<float>(r.w), static_cast<float>(r.h));
        };
        auto place = [&](const Image& image, int x, int y) {
            Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithImage(image));
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(static_cast<float>(x), static_cast<float>(size - y - image.height));
            sprite->setColor(Color3B(kTint.r, kTint.g, kTint.b));
            sprite->setOpacity(kTint.a);
            return sprite;
        };
        Sprite* first = place(under, 30, 40);
        Sprite* second = place(over, 60, 60);
        auto* target = RenderTexture::create(static_cast<float>(size), static_cast<float>(size));
        Image ours;
        for (int pass = 0; pass < 2; ++pass) { // the second with our loop
            target->beginWithClear(renderer.get(), 0, 0, 0, 0);
            renderer->drawColorQuad(scene(before), AffineTransform::identity(), fillColor);
            renderer->pushScissor(scene(c.part));
            renderer->clear(kClear);
            first->visit(renderer.get(), AffineTransform::identity());
            renderer->drawColorQuad(scene(fill), AffineTransform::identity(), fillColor);
            second->visit(renderer.get(), AffineTransform::identity());
            renderer->popScissor();
            ours = renderer->readPixels();
            target->end();
        }

        SdlReference sdl(size);
        sdl.fill(std::nullopt, Color4B(0, 0, 0, 0));
        sdl.fillBlended(before, fillColor, SDL_Rect{0, 0, size, size});
        sdl.fill(c.part, kClear);
        sdl.draw(under, kTint, 30, 40, c.part, SDL_BLENDMODE_BLEND);
        sdl.fillBlended(fill, fillColor, c.part);
        sdl.draw(over, kTint, 60, 60, c.part, SDL_BLENDMODE_BLEND);
        EXPECT_EQ(differingBytes(ours, sdl.read(), true), 0);
    }
}

// A damaged frame clears its rectangles and draws each picture once per rectangle under it:
// here an opaque background covering one rectangle wholly, one in part and one not at all, and
// a picture blended over it.
TEST_P(SdlRendererPixelTest, DamagedFrameOverAnOpaqueBackgroundEqualsSdlsOwnDrawing) {
    constexpr int kSize = kWidth;
    constexpr Color4B kPrevious{5, 10, 15, 255};
    constexpr Color4B kBackgroundTint{200, 150, 100, 255};
    drawFrame(Node::create(), kPrevious); // the picture the damaged frame draws over
    Image background = picture(130, kSize);
    for (std::size_t i = 3; i < background.pixels.size(); i += 4) {
        background.pixels[i] = 255;
    }
    const Image card = picture(37, 23);
    Node* root = Node::create();
    Sprite* back = Sprite::createWithTexture(Texture2D::createWithImage(background));
    back->setAnchorPoint(Vec2(0, 0));
    back->setColor(Color3B(kBackgroundTint.r, kBackgroundTint.g, kBackgroundTint.b));
    root->addChild(back);
    Sprite* front = Sprite::createWithTexture(Texture2D::createWithImage(card));
    front->setAnchorPoint(Vec2(0, 0));
    front->setPosition(120, static_cast<float>(kSize - 110 - card.height));
    front->setColor(Color3B(kTint.r, kTint.g, kTint.b));
    front->setOpacity(kTint.a);
    root->addChild(front);

    drawFrame(root, kPrevious); // the copies' first use
    drawFrame(Node::create(), kPrevious);
    DamageRegion damage;
    damage.add(PixelRect{10, 150, 50, 40});  // under the background
    damage.add(PixelRect{100, 100, 60, 60}); // half under it, the card over the edge
    damage.add(PixelRect{150, 10, 40, 40});  // beside it
    const Image ours = drawDamagedFrame(root, kClear, damage);

    SdlReference sdl;
    sdl.fill(std::nullopt, kPrevious);
    const std::vector<PixelRect> parts = renderer->getFrameDamage();
    ASSERT_EQ(parts.size(), 3u);
    for (const PixelRect& part : parts) {
        sdl.fill(SDL_Rect{part.x, part.y, part.w, part.h}, kClear);
    }
    for (const PixelRect& part : parts) {
        sdl.draw(background, kBackgroundTint, 0, 0, SDL_Rect{part.x, part.y, part.w, part.h},
                 SDL_BLENDMODE_NONE);
    }
    for (const PixelRect& part : parts) {
        sdl.draw(card, kTint, 120, 110, SDL_Rect{part.x, part.y, part.w, part.h},
                 SDL_BLENDMODE_BLEND);
    }
    EXPECT_EQ(differingBytes(ours, sdl.read(), GetParam() == Backend::Software), 0);
}

// A card: opaque inside, a filtered edge of half alpha, and rounded corners left clear.
Image roundedCard(int w, int h, int radius) {
    Image image = picture(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = std::max({radius - x, x - (w - 1 - radius), 0});
            const int dy = std::max({radius - y, y - (h - 1 - radius), 0});
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const std::uint8_t alpha = dx * dx + dy * dy > radius * radius ? 0 : edge ? 128 : 255;
            image.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = alpha;
        }
    }
    return image;
}

// A tableau pile with cards across it, tinted (so drawn from prepared copies): one card seen
// through, and one covering card cut by a clipping node.
struct Pile {
    static constexpr Color4B kTint{250, 220, 200, 255};
    // Device pixels of each card's top-left corner, in drawing order, its opacity, and the
    // device rectangle of a clipping node around it.
    struct Card {
        int x, y;
        std::uint8_t opacity;
        std::optional<SDL_Rect> clip;
    };
    Image card = roundedCard(40, 56, 5);
    std::vector<Card> cards{
        {30, 20, 255, std::nullopt},  {30, 32, 255, std::nullopt},
        {30, 44, 180, std::nullopt},  {30, 56, 255, std::nullopt},
        {30, 68, 255, std::nullopt},  {55, 50, 255, std::nullopt},
        {31, 100, 255, std::nullopt}, {60, 52, 255, SDL_Rect{60, 52, 20, 56}},
    };

    // The cards as nodes of `root`, on a target `size` pixels high.
    void addTo(Node* root, int size) const {
        auto texture = Texture2D::createWithImage(card);
        for (const Card& at : cards) {
            Node* parent = root;
            if (at.clip) {
                parent = ClippingRectangleNode::create(
                    Rect(static_cast<float>(at.clip->x),
                         static_cast<float>(size - at.clip->y - at.clip->h),
                         static_cast<float>(at.clip->w), static_cast<float>(at.clip->h)));
                root->addChild(parent);
            }
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(static_cast<float>(at.x),
                                static_cast<float>(size - at.y - card.height));
            sprite->setColor(Color3B(kTint.r, kTint.g, kTint.b));
            sprite->setOpacity(at.opacity);
            parent->addChild(sprite);
        }
    }
    // SDL's drawing of every card in full, once for each part in turn.
    void drawBySdl(SdlReference& sdl, const std::vector<PixelRect>& parts) const {
        for (const Card& at : cards) {
            const Color4B tint{kTint.r, kTint.g, kTint.b, at.opacity};
            for (const PixelRect& part : parts) {
                SDL_Rect clip{part.x, part.y, part.w, part.h};
                if (at.clip && !SDL_IntersectRect(&clip, &*at.clip, &clip)) {
                    continue;
                }
                sdl.draw(card, tint, at.x, at.y, clip, SDL_BLENDMODE_BLEND);
            }
        }
    }
};

// Cards of a damaged frame are left out where later opaque cards cover them; what shows is what
// drawing every card in full gives, at every pixel: under the filtered edges and the rounded
// corners, under a card seen through, where a damaged part cuts the pile, and beside a covering
// card cut by a clipping node.
TEST_P(SdlRendererPixelTest, CoveredCardsOfADamagedFrameAreLeftOutWithThePictureUnchanged) {
    constexpr int kSize = kWidth;
    constexpr Color4B kPrevious{5, 10, 15, 255};
    constexpr Color4B kBackgroundTint{200, 150, 100, 255};
    drawFrame(Node::create(), kPrevious);
    Image background = picture(kSize, kSize);
    for (std::size_t i = 3; i < background.pixels.size(); i += 4) {
        background.pixels[i] = 255;
    }
    Node* root = Node::create();
    Sprite* back = Sprite::createWithTexture(Texture2D::createWithImage(background));
    back->setAnchorPoint(Vec2(0, 0));
    back->setColor(Color3B(kBackgroundTint.r, kBackgroundTint.g, kBackgroundTint.b));
    root->addChild(back);
    const Pile pile;
    pile.addTo(root, kSize);

    drawFrame(root, kPrevious); // the copies' first use
    drawFrame(Node::create(), kPrevious);
    DamageRegion damage;
    damage.add(PixelRect{20, 10, 60, 45});   // the pile's top cards
    damage.add(PixelRect{25, 70, 90, 45});   // its lower cards, the cards across it and below
    damage.add(PixelRect{150, 150, 30, 30}); // no card
    const Image ours = drawDamagedFrame(root, kClear, damage);

    SdlReference sdl;
    sdl.fill(std::nullopt, kPrevious);
    const std::vector<PixelRect> parts = renderer->getFrameDamage();
    ASSERT_EQ(parts.size(), 2u); // the pile's two parts merge: the part across cuts cards
    for (const PixelRect& part : parts) {
        sdl.fill(SDL_Rect{part.x, part.y, part.w, part.h}, kClear);
    }
    for (const PixelRect& part : parts) {
        sdl.draw(background, kBackgroundTint, 0, 0, SDL_Rect{part.x, part.y, part.w, part.h},
                 SDL_BLENDMODE_NONE);
    }
    pile.drawBySdl(sdl, parts);
    EXPECT_EQ(differingBytes(ours, sdl.read(), GetParam() == Backend::Software), 0);
}

// The same in a part of a render target that a shadow pass clears and redraws (a part of a few
// cards' size, held between the draws): there the target's alpha counts too.
TEST_P(SdlRendererPixelTest, CoveredCardsInARenderTargetPartAreLeftOutWithThePictureUnchanged) {
    constexpr int kSize = kWidth;
    const PixelRect part{25, 15, 90, 110};
    auto* target = RenderTexture::create(kSize, kSize);
    Node* root = Node::create();
    const Pile pile;
    pile.addTo(root, kSize);
    Image ours;
    for (int pass = 0; pass < 2; ++pass) { // the second from the copies our loops read
        target->beginWithClear(renderer.get(), 0, 0, 0, 0);
        renderer->pushScissor(Rect(static_cast<float>(part.x),
                                   static_cast<float>(kSize - part.y - part.h),
                                   static_cast<float>(part.w), static_cast<float>(part.h)));
        renderer->clear(Color4B::TRANSPARENT);
        root->visit(renderer.get(), AffineTransform::identity());
        renderer->popScissor();
        ours = renderer->readPixels();
        target->end();
    }

    SdlReference sdl;
    sdl.fill(std::nullopt, Color4B(0, 0, 0, 0));
    pile.drawBySdl(sdl, {part});
    EXPECT_EQ(differingBytes(ours, sdl.read(), true), 0);
}

// A moving card's drawn size changes by a pixel with the rounding of its edges; its copies at
// the sizes of the last second are kept rather than scaled anew, and go once long unused.
TEST_P(SdlRendererPixelTest, PictureCopiesOfRecentSizesStayASecond) {
    Node* root = Node::create();
    Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithImage(picture(40, 40)));
    sprite->setPosition(100, 100);
    root->addChild(sprite);
    sprite->setScale(0.5f);
    const Image small = drawFrame(root);
    EXPECT_EQ(renderer->getPreparedCopyCount(), 1u);
    sprite->setScale(0.55f);
    for (int frame = 0; frame < 10; ++frame) {
        drawFrame(root);
    }
    EXPECT_EQ(renderer->getPreparedCopyCount(), 2u);
    sprite->setScale(0.5f);
    EXPECT_EQ(drawFrame(root).pixels, small.pixels);
    EXPECT_EQ(renderer->getPreparedCopyCount(), 2u); // the first one again, not a third
    sprite->setScale(0.55f);
    for (int frame = 0; frame < 62; ++frame) {
        drawFrame(root);
    }
    EXPECT_EQ(renderer->getPreparedCopyCount(), 1u);

    // A screenful is not kept: a few unused frames and it goes.
    Sprite* big = Sprite::createWithTexture(Texture2D::createWithImage(picture(200, 200)));
    big->setScale(1.5f);
    root->addChild(big);
    drawFrame(root);
    EXPECT_EQ(renderer->getPreparedCopyCount(), 2u);
    big->setVisible(false);
    for (int frame = 0; frame < 4; ++frame) {
        drawFrame(root);
    }
    EXPECT_EQ(renderer->getPreparedCopyCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, SdlRendererPixelTest,
                         testing::Values(Backend::Software, Backend::Window), backendName);

} // namespace
} // namespace render_test
