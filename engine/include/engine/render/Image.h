#pragma once

#include "engine/base/Color.h"

#include <cstdint>
#include <vector>

namespace engine {

// Pixels in memory: 8-bit RGBA, straight alpha, rows from the top of the picture down. What
// decoders produce, textures are made of, and renderers read back.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    Image() = default;
    // A picture of one colour.
    Image(int width, int height, Color4B fill = Color4B::TRANSPARENT);

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner; transparent black outside the picture.
    Color4B pixelAt(int x, int y) const;
    void setPixel(int x, int y, Color4B color);
    // Paints the rectangle (clipped to the picture) in one colour.
    void fillRect(int x, int y, int w, int h, Color4B color);
};

} // namespace engine
