#pragma once

#include "engine/render/Image.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// One font file opened at one pixel size: its line metrics, the advance width of a run of text
// and the coverage of a rendered line. Made by the installed FontBackend and kept by the
// FontCache. Sizes are in pixels, which labels take as scene units (one texel per unit).
class FontFace {
public:
    virtual ~FontFace() = default;

    // Height of one line's glyph box (ascent plus descent).
    virtual int getHeight() const = 0;
    // The distance from one baseline to the next that the font recommends.
    virtual int getLineHeight() const = 0;
    virtual int getAscent() const = 0;

    // Advance width of the UTF-8 text on one line, kerning included; 0 for an empty text.
    virtual int measure(std::string_view utf8) const = 0;
    // The line drawn in white, its coverage in the alpha channel: `getHeight()` rows high and at
    // least `measure(utf8)` wide. An empty image for an empty text or when the glyphs cannot be
    // drawn.
    virtual Image rasterize(std::string_view utf8) const = 0;

    // The alpha channel alone of `rasterize`, one byte a pixel, rows from the top: what labels
    // compose, without the colour channels' cost.
    struct Coverage {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> values;
        bool empty() const { return values.empty(); }
    };
    virtual Coverage rasterizeCoverage(std::string_view utf8) const {
        return coverageOf(rasterize(utf8));
    }
    // `rasterizeCoverage` and `measure` of one line at once, the width in `advance`. A back end
    // whose drawing measures the line on its way gives both from one shaping of the text (a
    // label of one line needs both, and the clock's changes every second).
    virtual Coverage rasterizeMeasured(std::string_view utf8, int& advance) const {
        advance = measure(utf8);
        return rasterizeCoverage(utf8);
    }
    // The alpha channel of a drawn line.
    static Coverage coverageOf(const Image& drawn) {
        Coverage coverage;
        if (drawn.empty()) {
            return coverage;
        }
        coverage.width = drawn.width;
        coverage.height = drawn.height;
        coverage.values.resize(static_cast<std::size_t>(drawn.width) * drawn.height);
        for (std::size_t i = 0; i < coverage.values.size(); ++i) {
            coverage.values[i] = drawn.pixels[i * 4 + 3];
        }
        return coverage;
    }
};

} // namespace engine
