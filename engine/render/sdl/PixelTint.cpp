#include "engine/render/sdl/PixelTint.h"

#include <cstddef>
#include <cstring>

namespace engine::sdl {
namespace {

// c * m / 255 rounded down, as SDL's modulation does. The product fits 16 bits, and for those
// (t + 1 + t / 256) / 256 is exactly t / 255: no division, so the loops vectorise well.
constexpr std::uint32_t scaled(std::uint32_t c, std::uint32_t m) {
    const std::uint32_t t = c * m;
    return (t + 1 + (t >> 8)) >> 8;
}

} // namespace

void tintPixels(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                int destinationPitch, int width, int height, Color4B tint) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (tint == Color4B::WHITE) {
        for (int y = 0; y < height; ++y) {
            std::memmove(destination + static_cast<std::ptrdiff_t>(y) * destinationPitch,
                         source + static_cast<std::ptrdiff_t>(y) * sourcePitch, rowBytes);
        }
        return;
    }
    const std::uint32_t a = tint.a, r = tint.r, g = tint.g, b = tint.b;
    const bool black = r == 0 && g == 0 && b == 0;
    for (int y = 0; y < height; ++y) {
        // Texel by texel, each read before it is written: the same memory is fine.
        const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        std::uint8_t* out = destination + static_cast<std::ptrdiff_t>(y) * destinationPitch;
        for (int x = 0; x < width; ++x) {
            std::uint32_t texel;
            std::memcpy(&texel, in + x * 4, 4);
            // A shadow's black tint leaves only the scaled alpha.
            texel = black
                        ? scaled(texel >> 24, a) << 24
                        : (scaled(texel >> 24, a) << 24) | (scaled((texel >> 16) & 0xff, r) << 16) |
                              (scaled((texel >> 8) & 0xff, g) << 8) | scaled(texel & 0xff, b);
            std::memcpy(out + x * 4, &texel, 4);
        }
    }
}

} // namespace engine::sdl
