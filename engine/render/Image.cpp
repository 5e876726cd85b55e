#include "engine/render/Image.h"

#include <algorithm>

namespace engine {

Image::Image(int width, int height, Color4B fill)
    : width(std::max(width, 0))
    , height(std::max(height, 0)) {
    // Transparent black is what the vector starts as: a decoder's or a label's new picture
    // costs one clear, not a loop over its pixels.
    pixels.resize(static_cast<std::size_t>(this->width) * this->height * 4);
    if (fill != Color4B::TRANSPARENT) {
        fillRect(0, 0, this->width, this->height, fill);
    }
}

Color4B Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Color4B::TRANSPARENT;
    }
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Color4B color) {
    fillRect(x, y, 1, 1, color);
}

void Image::fillRect(int x, int y, int w, int h, Color4B color) {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width);
    const int y1 = std::min(y + h, height);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(row) * width + col) * 4];
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = color.a;
        }
    }
}

} // namespace engine
