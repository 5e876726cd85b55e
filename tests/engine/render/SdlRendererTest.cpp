// The software renderer's own blits of prepared copies onto the screen against the bytes SDL's
// renderer gives for the same drawing (the copy tinted by SDL, then blended by SDL under the
// clip), for pictures inside, overhanging every edge and cut by a clip, of awkward sizes.

#include "RenderFixture.h"
#include "engine/nodes/ClippingRectangleNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"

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

// What SDL's renderer alone draws: the picture tinted into a target by a plain copy, then that
// blended at (x, y) (device pixels, top-left) under `clip`. Read back as RGBA, rows top first.
Image drawnBySdl(const Image& image, int x, int y, const std::optional<SDL_Rect>& clip) {
    const int size = RenderFixture::kWidth;
    Image out(size, size);
    SDL_Surface* screen =
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
    EXPECT_NE(renderer, nullptr) << SDL_GetError();
    if (!renderer) {
        SDL_FreeSurface(screen);
        return out;
    }
    SDL_Texture* source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                            SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    SDL_UpdateTexture(source, nullptr, image.pixels.data(), image.width * 4);
    SDL_Texture* tinted = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, image.width, image.height);
    SDL_SetRenderTarget(renderer, tinted);
    SDL_SetTextureColorMod(source, kTint.r, kTint.g, kTint.b);
    SDL_SetTextureAlphaMod(source, kTint.a);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, kClear.r, kClear.g, kClear.b, kClear.a);
    SDL_RenderClear(renderer);
    if (clip) {
        SDL_RenderSetClipRect(renderer, &*clip);
    }
    SDL_SetTextureBlendMode(tinted, SDL_BLENDMODE_BLEND);
    const SDL_Rect to{x, y, image.width, image.height};
    SDL_RenderCopy(renderer, tinted, nullptr, &to);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), size * 4);
    SDL_DestroyTexture(tinted);
    SDL_DestroyTexture(source);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
    return out;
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

        const Image ours = drawFrame(root, kClear);
        const Image sdl = drawnBySdl(image, c.x, c.y, c.clip);
        ASSERT_EQ(ours.width, sdl.width);
        ASSERT_EQ(ours.height, sdl.height);
        // The window's surface keeps no alpha, so there only the colour counts.
        const bool withAlpha = GetParam() == Backend::Software;
        int differing = 0;
        for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
            if ((withAlpha || i % 4 != 3) && ours.pixels[i] != sdl.pixels[i]) {
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << c.w << "x" << c.h << " at " << c.x << "," << c.y
                                << (c.clip ? " clipped" : "");
    }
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
}

INSTANTIATE_TEST_SUITE_P(Backends, SdlRendererPixelTest,
                         testing::Values(Backend::Software, Backend::Window), backendName);

} // namespace
} // namespace render_test
