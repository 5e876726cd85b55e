#include "engine/render/DamageRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Merging two parts costs the pixels their union adds to them; below this many it always pays,
// since every part is another pass of clipped drawing.
constexpr std::int64_t kFreeMergePixels = 64 * 64;

std::int64_t mergeCost(const PixelRect& a, const PixelRect& b) {
    return a.united(b).area() - a.area() - b.area() + a.intersection(b).area();
}

} // namespace

PixelRect PixelRect::intersection(const PixelRect& o) const {
    const int x0 = std::max(x, o.x);
    const int y0 = std::max(y, o.y);
    const int x1 = std::min(right(), o.right());
    const int y1 = std::min(bottom(), o.bottom());
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::united(const PixelRect& o) const {
    if (empty()) {
        return o.empty() ? PixelRect{} : o;
    }
    if (o.empty()) {
        return *this;
    }
    const int x0 = std::min(x, o.x);
    const int y0 = std::min(y, o.y);
    return {x0, y0, std::max(right(), o.right()) - x0, std::max(bottom(), o.bottom()) - y0};
}

PixelRect PixelRect::enclosing(float x0, float y0, float x1, float y1) {
    // Far outside any target, yet safe to add widths to.
    constexpr float kLimit = 1 << 28;
    if (!(x1 > x0) || !(y1 > y0)) {
        return {};
    }
    const float left = std::clamp(std::floor(x0), -kLimit, kLimit);
    const float top = std::clamp(std::floor(y0), -kLimit, kLimit);
    const float right = std::clamp(std::ceil(x1), -kLimit, kLimit);
    const float bottom = std::clamp(std::ceil(y1), -kLimit, kLimit);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

void DamageRegion::add(const PixelRect& rect) {
    if (rect.empty()) {
        return;
    }
    PixelRect merged = rect;
    // Absorb every part the new one overlaps or lies close to; a merge can bring others close.
    // Parts never overlap: a translucent draw issued once per part would blend twice there.
    for (bool absorbed = true; absorbed;) {
        absorbed = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].intersects(merged) || mergeCost(list[i], merged) <= kFreeMergePixels) {
                merged = merged.united(list[i]);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                absorbed = true;
                break;
            }
        }
    }
    list.push_back(merged);
}

void DamageRegion::add(const DamageRegion& other) {
    for (const PixelRect& rect : other.list) {
        add(rect);
    }
}

PixelRect DamageRegion::bounds() const {
    PixelRect all;
    for (const PixelRect& rect : list) {
        all = all.united(rect);
    }
    return all;
}

bool DamageRegion::intersects(const PixelRect& rect) const {
    return std::any_of(list.begin(), list.end(),
                       [&rect](const PixelRect& part) { return part.intersects(rect); });
}

void DamageRegion::simplify(const PixelRect& target, std::size_t maxRects) {
    std::vector<PixelRect> clipped;
    for (const PixelRect& rect : list) {
        if (const PixelRect inside = rect.intersection(target); !inside.empty()) {
            clipped.push_back(inside);
        }
    }
    list.clear();
    for (const PixelRect& rect : clipped) {
        add(rect);
    }
    maxRects = std::max<std::size_t>(maxRects, 1);
    while (list.size() > maxRects) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (std::size_t a = 0; a < list.size(); ++a) {
            for (std::size_t b = a + 1; b < list.size(); ++b) {
                if (const std::int64_t cost = mergeCost(list[a], list[b]); cost < best) {
                    best = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        const PixelRect merged = list[bestA].united(list[bestB]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(bestB));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(bestA));
        add(merged); // takes in whatever the union now overlaps
    }
}

} // namespace engine
