// The blend loop beside SDL's own blit for the same work: a card-sized picture (97 x 146, the
// table's card at 720 x 1280) with rounded transparent corners, and a shadow's tinted copy
// (every texel partly transparent), blended onto the window's XRGB8888 surface.

#include "engine/render/sdl/PixelBlend.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kW = 97;
constexpr int kH = 146;

enum Picture { kCard, kShadow };

// The caller owns the returned surface and must free it.
SDL_Surface* picture(Picture kind) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* texels = static_cast<std::uint32_t*>(s->pixels);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Distance past the 6-pixel corner band, zero between the bands: x = 0 gives 6, x = 5
            // gives 1, and on the right x = 91 gives 1, x = 96 gives 6.
            const int cx = x < 6 ? 6 - x : x >= kW - 6 ? x - (kW - 7) : 0;
            const int cy = y < 6 ? 6 - y : y >= kH - 6 ? y - (kH - 7) : 0;
            // Texel (0, 0) gives 36 + 36 = 72 and is cut away; (2, 2) gives 16 + 16 = 32 and
            // stays.
            const bool corner = cx * cx + cy * cy > 36;
            const std::uint32_t alpha = kind == kShadow ? (corner ? 0 : 27) : (corner ? 0 : 255);
            // The pitch is in bytes and may include row padding, so it is divided by 4 to step in
            // texels.
            texels[y * (s->pitch / 4) + x] =
                (alpha << 24) | (kind == kShadow ? 0 : 0x00f0e0d0u + static_cast<std::uint32_t>(x));
        }
    }
    // Only the SDL blit reads this mode; blendPixels gets bare pixel pointers.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

void BM_BlendPixels(benchmark::State& state) {
    SDL_Surface* source = picture(static_cast<Picture>(state.range(0)));
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(screen, nullptr, 0x00206030u);
    // The screen is filled once, so each pass blends over the result of the one before.
    for (auto _ : state) {
        engine::sdl::blendPixels(static_cast<const std::uint8_t*>(source->pixels), source->pitch,
                                 static_cast<std::uint8_t*>(screen->pixels), screen->pitch, kW, kH);
        // Makes the compiler treat the written pixels as observed, so the blend cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(source);
}
// The argument is the Picture value: shadow:0 is the card, shadow:1 the shadow.
BENCHMARK(BM_BlendPixels)->ArgName("shadow")->Arg(kCard)->Arg(kShadow);

void BM_SdlBlitSurfaceBlend(benchmark::State& state) {
    SDL_Surface* source = picture(static_cast<Picture>(state.range(0)));
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(screen, nullptr, 0x00206030u);
    for (auto _ : state) {
        SDL_BlitSurface(source, nullptr, screen, nullptr);
        benchmark::ClobberMemory();
    }
    // Counts pixels, 97 * 146 = 14162 per blit, so the rate compares directly with BM_BlendPixels.
    state.SetItemsProcessed(state.iterations() * kW * kH);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(source);
}
BENCHMARK(BM_SdlBlitSurfaceBlend)->ArgName("shadow")->Arg(kCard)->Arg(kShadow);

} // namespace

BENCHMARK_MAIN();
