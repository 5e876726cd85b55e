// The tint loop against SDL's own software renderer: a copy with colour and alpha modulation and
// no blending, over every value of every channel.

#include "engine/render/sdl/PixelTint.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using engine::Color4B;
using engine::sdl::tintPixels;

constexpr int kSide = 256;

// Every alpha against every colour value: texel (x, y) is A=x, R=y, G=255-x, B=x^y.
std::vector<std::uint32_t> everyValue() {
    std::vector<std::uint32_t> texels(kSide * kSide);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            // For example x=1, y=2 gives A=01, R=02, G=fe, B=03, which is 0x0102fe03.
            texels[y * kSide + x] = (x << 24) | (y << 16) | ((255 - x) << 8) | (x ^ y);
        }
    }
    return texels;
}

// Keeps one software renderer and one source texture for a whole test. Each call of both() changes
// only the modulation, then runs SDL and tintPixels on the same texels so that the two results can
// be compared byte for byte.
class PixelTintTest : public testing::Test {
protected:
    void SetUp() override {
        output = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(output, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(output);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   kSide, kSide);
        ASSERT_NE(source, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_UpdateTexture(source, nullptr, texels.data(), kSide * 4), 0);
        // Without blending the modulated texel replaces the target, alpha included. With blending
        // the result would also depend on the clear colour.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    }
    // The order matters: destroying a renderer also frees its textures, so the texture goes first,
    // and the surface goes last because the renderer draws into it.
    void TearDown() override {
        SDL_DestroyTexture(source);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(output);
    }

    // SDL's bytes for the tinted copy, and ours.
    void both(Color4B tint, std::vector<std::uint32_t>& sdl, std::vector<std::uint32_t>& ours) {
        // Modulation stays set on the texture between calls, so colour and alpha are both set anew
        // each time.
        SDL_SetTextureColorMod(source, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(source, tint.a);
        SDL_SetRenderDrawColor(renderer, 1, 2, 3, 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, source, nullptr, nullptr);
        sdl.assign(texels.size(), 0);
        ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, sdl.data(),
                                       kSide * 4),
                  0);
        // Filled with a nonzero pattern, so a texel the loop fails to write can show up as a
        // difference from SDL's output.
        ours.assign(texels.size(), 0x01020304u);
        tintPixels(reinterpret_cast<const std::uint8_t*>(texels.data()), kSide * 4,
                   reinterpret_cast<std::uint8_t*>(ours.data()), kSide * 4, kSide, kSide, tint);
    }

    const std::vector<std::uint32_t> texels = everyValue();
    SDL_Surface* output = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* source = nullptr;
};

// Runs 512 tints, two for each m, over all 65536 alpha and red pairs of the source.
TEST_F(PixelTintTest, EqualsSdlModulatedCopyForEveryTintAndTexel) {
    std::vector<std::uint32_t> sdl, ours;
    for (int m = 0; m < 256; ++m) {
        // The cast of m * 7 wraps modulo 256, which sets blue apart from red and green. For m=100
        // the first tint is (100, 155, 188, 100), as 700 - 512 = 188.
        const auto v = static_cast<std::uint8_t>(m);
        // The general loop with three different colour factors, then the shadow's black one.
        for (const Color4B tint :
             {Color4B(v, static_cast<std::uint8_t>(255 - m), static_cast<std::uint8_t>(m * 7), v),
              Color4B(0, 0, 0, v)}) {
            both(tint, sdl, ours);
            ASSERT_EQ(std::memcmp(sdl.data(), ours.data(), sdl.size() * 4), 0)
                << "tint " << int(tint.r) << "," << int(tint.g) << "," << int(tint.b) << ","
                << int(tint.a);
        }
    }
}

TEST_F(PixelTintTest, WhiteCopiesAndWritesOnlyTheGivenRectangle) {
    std::vector<std::uint32_t> sdl, ours;
    // A factor of 255 in every channel must leave each texel exactly as it was, with no rounding
    // loss, so both results are compared with the source itself.
    both(Color4B::WHITE, sdl, ours);
    EXPECT_EQ(ours, texels);
    EXPECT_EQ(sdl, texels);

    // In place, a part only: the rest of the rows stays as it was.
    std::vector<std::uint32_t> inPlace = texels;
    auto* bytes = reinterpret_cast<std::uint8_t*>(inPlace.data());
    // Texel (20, 10) as a byte offset: (10 * 256 + 20) * 4 = 10320.
    std::uint8_t* part = bytes + (10 * kSide + 20) * 4;
    // Source and destination are the same pointer with the same pitch, so each texel is
    // overwritten by its own result. The pitch spans the full row while the width is only 30
    // texels.
    tintPixels(part, kSide * 4, part, kSide * 4, 30, 5, Color4B(0, 0, 0, 70));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t was = texels[y * kSide + x];
            const bool inside = x >= 20 && x < 50 && y >= 10 && y < 15;
            // Black clears the three colours and alpha is scaled with truncating division. At x=40
            // the alpha is 40, and 40 * 70 / 255 gives 10, so the texel becomes 0x0a000000.
            const std::uint32_t expected = inside ? ((was >> 24) * 70 / 255) << 24 : was;
            ASSERT_EQ(inPlace[y * kSide + x], expected) << x << "," << y;
        }
    }
}

} // namespace
