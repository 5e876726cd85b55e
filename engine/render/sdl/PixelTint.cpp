#include "engine/render/sdl/PixelTint.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace engine::sdl {
namespace {

// c * m / 255 rounded down, as SDL's modulation does; plain arithmetic, so the loops vectorise.
constexpr std::uint32_t scaled(std::uint32_t c, std::uint32_t m) {
    return c * m / 255;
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
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Through a row of words: the source and the destination may be the same memory.
        std::memcpy(row.data(), source + static_cast<std::ptrdiff_t>(y) * sourcePitch, rowBytes);
        if (r == 0 && g == 0 && b == 0) {
            // A shadow's tint: only the scaled alpha is left.
            for (std::uint32_t& texel : row) {
                texel = scaled(texel >> 24, a) << 24;
            }
        } else {
            for (std::uint32_t& texel : row) {
                texel = (scaled(texel >> 24, a) << 24) | (scaled((texel >> 16) & 0xff, r) << 16) |
                        (scaled((texel >> 8) & 0xff, g) << 8) | scaled(texel & 0xff, b);
            }
        }
        std::memcpy(destination + static_cast<std::ptrdiff_t>(y) * destinationPitch, row.data(),
                    rowBytes);
    }
}

} // namespace engine::sdl
