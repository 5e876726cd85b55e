#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A rectangle of whole device pixels of a drawing target, y down (the left column and top row it
// covers, and how many). Empty when either side is not positive.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr std::int64_t area() const { return empty() ? 0 : std::int64_t{w} * h; }
    constexpr bool operator==(const PixelRect&) const = default;

    // The overlap; empty when they do not meet.
    PixelRect intersection(const PixelRect& o) const;
    // The smallest rectangle holding both; an empty side is ignored.
    PixelRect united(const PixelRect& o) const;
    bool intersects(const PixelRect& o) const { return !intersection(o).empty(); }
    // The smallest whole-pixel rectangle holding the box x0..x1, y0..y1 (device pixels, y down).
    static PixelRect enclosing(float x0, float y0, float x1, float y1);
};

// The parts of a target that changed in a frame, as a short list of rectangles. Rectangles that
// touch or lie close are merged as they come in (drawing a little more is cheaper than another
// pass over the scene), and parts that overlap always are, so no pixel is in two parts (a
// translucent draw clipped to each part in turn must blend once). `simplify` then clips the list
// to the target and caps its length.
class DamageRegion {
public:
    void add(const PixelRect& rect);
    void add(const DamageRegion& other);
    void clear() { list.clear(); }
    bool empty() const { return list.empty(); }
    const std::vector<PixelRect>& rects() const { return list; }
    // The smallest rectangle holding every part; empty for an empty region.
    PixelRect bounds() const;
    bool intersects(const PixelRect& rect) const;

    // Clips every part to `target`, drops the empty ones, and merges the closest pairs until at
    // most `maxRects` remain.
    void simplify(const PixelRect& target, std::size_t maxRects = kMaxRects);

    static constexpr std::size_t kMaxRects = 4;

private:
    std::vector<PixelRect> list; // never overlapping
};

} // namespace engine
