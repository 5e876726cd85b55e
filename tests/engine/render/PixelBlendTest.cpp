// The blend and copy loops against SDL's own software blit (SDL_BlitSurface, SDL_BLENDMODE_BLEND
// and SDL_BLENDMODE_NONE) into both screen formats, over every alpha against every channel
// value and over rectangles of awkward sizes and places.

#include "engine/render/sdl/PixelBlend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using engine::sdl::blendPixels;
using engine::sdl::copyOpaquePixels;
using engine::sdl::detail::blendPixelsPlain;
using engine::sdl::detail::blendPixelsSse2;

constexpr int kSide = 256;

using BlendLoop = void (*)(const std::uint8_t*, int, std::uint8_t*, int, int, int);

struct Loop {
    const char* name;
    BlendLoop blend;
};
// The one the machine picks (AVX2 where it has it), the four-texel one and the plain one.
constexpr Loop kLoops[] = {
    {"vector", blendPixels}, {"sse2", blendPixelsSse2}, {"plain", blendPixelsPlain}};
// The headless surface and render targets; the window's surface under X.
constexpr Uint32 kScreenFormats[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888};

SDL_Surface* surfaceOf(int w, int h, Uint32 format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    return surface;
}

std::uint32_t* texels(SDL_Surface* surface) {
    return static_cast<std::uint32_t*>(surface->pixels);
}

std::uint8_t* bytes(SDL_Surface* surface) {
    return static_cast<std::uint8_t*>(surface->pixels);
}

// Texel (x, y): every alpha along x (7 is prime to 256) against every red along y; green and
// blue run other ways so that each channel meets each alpha with many values.
void fillSource(SDL_Surface* source) {
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            texels(source)[y * kSide + x] =
                (((x * 7) & 0xff) << 24) | (y << 16) | ((255 - y) << 8) | ((y * 37 + x) & 0xff);
        }
    }
}

// Destination number `k`: every channel, the unused byte of XRGB included, takes many values.
void fillDestination(std::vector<std::uint32_t>& words, std::uint32_t k) {
    for (std::uint32_t i = 0; i < words.size(); ++i) {
        const std::uint32_t x = i % kSide, y = i / kSide;
        words[i] = (((k ^ x ^ (y * 3)) & 0xff) << 24) | ((k & 0xff) << 16) |
                   (((k * 5 + y) & 0xff) << 8) | ((k + x * 3) & 0xff);
    }
}

TEST(PixelBlendTest, EqualsSdlBlendForEveryAlphaAgainstEveryValue) {
    SDL_Surface* source = surfaceOf(kSide, kSide, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(source, nullptr);
    fillSource(source);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    std::vector<std::uint32_t> before(kSide * kSide), ours(kSide * kSide);
    for (const Uint32 format : kScreenFormats) {
        SDL_Surface* screen = surfaceOf(kSide, kSide, format);
        ASSERT_NE(screen, nullptr);
        for (std::uint32_t k = 0; k < 256; k += 5) { // 0, 5, ... 255: both ends included
            fillDestination(before, k);
            std::memcpy(screen->pixels, before.data(), before.size() * 4);
            ASSERT_EQ(SDL_BlitSurface(source, nullptr, screen, nullptr), 0) << SDL_GetError();
            for (const Loop& loop : kLoops) {
                ours = before;
                loop.blend(bytes(source), source->pitch,
                           reinterpret_cast<std::uint8_t*>(ours.data()), kSide * 4, kSide, kSide);
                ASSERT_EQ(std::memcmp(ours.data(), screen->pixels, ours.size() * 4), 0)
                    << loop.name << " loop, " << SDL_GetPixelFormatName(format) << ", destination "
                    << k;
            }
        }
        SDL_FreeSurface(screen);
    }
    SDL_FreeSurface(source);
}

// Rectangles of every width the vector loops split differently (a lone texel, a group of 4 after
// whole groups of 8, a tail of 1 to 3 after either), at odd places in both surfaces: SDL's bytes
// inside, nothing outside.
TEST(PixelBlendTest, EdgeSizedRectanglesWriteSdlsBytesAndNothingAround) {
    struct Case {
        SDL_Rect from;
        SDL_Point to;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0}},       {{13, 200, 1, 1}, {255, 255}}, {{3, 5, 3, 1}, {100, 7}},
        {{250, 1, 5, 2}, {1, 250}},   {{17, 31, 7, 3}, {248, 0}},    {{64, 64, 4, 1}, {33, 33}},
        {{1, 100, 17, 9}, {200, 90}}, {{0, 0, 255, 2}, {1, 254}},    {{9, 9, 33, 33}, {9, 9}},
    };
    SDL_Surface* source = surfaceOf(kSide, kSide, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(source, nullptr);
    fillSource(source);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    std::vector<std::uint32_t> before(kSide * kSide), ours(kSide * kSide);
    for (const Uint32 format : kScreenFormats) {
        SDL_Surface* screen = surfaceOf(kSide, kSide, format);
        ASSERT_NE(screen, nullptr);
        for (const Case& c : cases) {
            fillDestination(before, static_cast<std::uint32_t>(c.from.x + c.to.y));
            std::memcpy(screen->pixels, before.data(), before.size() * 4);
            SDL_Rect from = c.from, to{c.to.x, c.to.y, 0, 0};
            ASSERT_EQ(SDL_BlitSurface(source, &from, screen, &to), 0) << SDL_GetError();
            for (const Loop& loop : kLoops) {
                ours = before;
                loop.blend(bytes(source) + c.from.y * source->pitch + c.from.x * 4, source->pitch,
                           reinterpret_cast<std::uint8_t*>(ours.data() + c.to.y * kSide + c.to.x),
                           kSide * 4, c.from.w, c.from.h);
                ASSERT_EQ(std::memcmp(ours.data(), screen->pixels, ours.size() * 4), 0)
                    << loop.name << " loop, " << SDL_GetPixelFormatName(format) << ", " << c.from.w
                    << "x" << c.from.h << " from " << c.from.x << "," << c.from.y << " to "
                    << c.to.x << "," << c.to.y;
            }
        }
        SDL_FreeSurface(screen);
    }
    SDL_FreeSurface(source);
}

TEST(PixelBlendTest, OpaqueCopyEqualsSdlCopyIntoBothScreenFormats) {
    SDL_Surface* source = surfaceOf(kSide, kSide, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(source, nullptr);
    fillSource(source);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    std::vector<std::uint32_t> before(kSide * kSide), ours(kSide * kSide);
    fillDestination(before, 77);
    for (const Uint32 format : kScreenFormats) {
        SDL_Surface* screen = surfaceOf(kSide, kSide, format);
        ASSERT_NE(screen, nullptr);
        std::memcpy(screen->pixels, before.data(), before.size() * 4);
        SDL_Rect from{3, 4, 201, 99}, to{50, 60, 0, 0};
        ASSERT_EQ(SDL_BlitSurface(source, &from, screen, &to), 0) << SDL_GetError();
        ours = before;
        copyOpaquePixels(bytes(source) + 4 * source->pitch + 3 * 4, source->pitch,
                         reinterpret_cast<std::uint8_t*>(ours.data() + 60 * kSide + 50), kSide * 4,
                         201, 99, format == SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(std::memcmp(ours.data(), screen->pixels, ours.size() * 4), 0)
            << SDL_GetPixelFormatName(format);
        SDL_FreeSurface(screen);
    }
    SDL_FreeSurface(source);
}

} // namespace
