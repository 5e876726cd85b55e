#pragma once

#include "engine/base/Color.h"

#include <cstdint>

namespace engine::sdl {

// Writes each ARGB8888 texel of `source` scaled by `tint` over `destination`, alpha included,
// without blending: the bytes SDL's software renderer gives for a copy with colour and alpha
// modulation and SDL_BLENDMODE_NONE (each channel c * m / 255, rounded down). A tight loop in
// place of SDL's generic modulating blit, which a shadow layer's tinted copy pays every frame.
// Pitches are in bytes; `source` and `destination` may be the same memory.
void tintPixels(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                int destinationPitch, int width, int height, Color4B tint);

} // namespace engine::sdl
