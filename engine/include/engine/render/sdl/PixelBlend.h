#pragma once

#include <cstdint>

namespace engine::sdl {

// Blends each ARGB8888 texel of `source` over `destination` (ARGB8888 or XRGB8888 words): the
// bytes SDL's software blit gives for SDL_BLENDMODE_BLEND with no colour or alpha modulation.
// With a the texel's alpha, each colour channel becomes s * a / 256 + d * (255 - a) / 256, each
// product rounded down on its own, and the alpha byte the same with 255 for s; a texel of alpha
// 0 leaves the destination as it is and one of alpha 255 replaces it. A tight loop in place of
// SDL's blit for the pictures a frame blends (cards, shadows) onto the screen. Pitches are in
// bytes; the two must not overlap.
void blendPixels(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                 int destinationPitch, int width, int height);

// Copies ARGB8888 texels over `destination` without blending, as SDL's software blit does for
// SDL_BLENDMODE_NONE: word for word into ARGB8888, with the unused byte zeroed into XRGB8888
// (`keepAlpha` false). The covering background of a damaged frame.
void copyOpaquePixels(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                      int destinationPitch, int width, int height, bool keepAlpha);

namespace detail {
#if defined(__SSE2__)
// Four texels at a time: what `blendPixels` uses where the processor lacks AVX2.
void blendPixelsSse2(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                     int destinationPitch, int width, int height);
#endif
// The same texel by texel, without vector instructions: what `blendPixels` falls back to where
// SSE2 is missing, and the reference its vector loop is tested against.
void blendPixelsPlain(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                      int destinationPitch, int width, int height);
} // namespace detail

} // namespace engine::sdl
