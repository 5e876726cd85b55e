/*
 * Checks how a region of changed pixels, built by adding rectangles and then reduced by
 * simplify(), is divided into parts. Two rules hold in both tests: the parts do not overlap, and
 * what was added inside the target stays covered. Merging may cover more than was added, so the
 * tests compare coverage and part counts, not exact rectangles.
 */
#include "engine/render/DamageRegion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::DamageRegion;
using engine::PixelRect;

// No pixel may lie in two parts: a translucent draw clipped to each part would blend twice.
bool disjoint(const DamageRegion& region) {
    const std::vector<PixelRect>& parts = region.rects();
    for (std::size_t a = 0; a < parts.size(); ++a) {
        for (std::size_t b = a + 1; b < parts.size(); ++b) {
            if (parts[a].intersects(parts[b])) {
                return false;
            }
        }
    }
    return true;
}

// Summing the intersections counts a pixel once only while the parts are disjoint, which is why
// both tests check disjoint() as well.
std::int64_t coveredOf(const DamageRegion& region, const PixelRect& rect) {
    std::int64_t sum = 0;
    for (const PixelRect& part : region.rects()) {
        sum += part.intersection(rect).area();
    }
    return sum;
}

TEST(DamageRegionTest, PartsThatOverlapOrLieCloseMergeAndFarOnesStayApart) {
    struct Case {
        const char* name;
        std::vector<PixelRect> added;
        std::size_t parts;
    };
    const Case cases[] = {
        {"overlapping", {{0, 0, 300, 10}, {290, 0, 10, 300}}, 1},
        {"close", {{0, 0, 40, 40}, {50, 0, 40, 40}}, 1},
        {"far", {{0, 0, 40, 40}, {400, 400, 40, 40}}, 2},
        {"empty ignored", {{0, 0, 0, 40}, {10, 10, 5, -1}}, 0},
        // A merge that reaches a third part takes it in too.
        {"chained", {{0, 0, 100, 100}, {400, 0, 100, 100}, {0, 0, 500, 5}}, 1},
    };
    // In the close case a gap of 10 pixels is merged, while 360 in the far case is not. In the
    // chained one the 500 x 5 strip overlaps both squares, so three rectangles end as one part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageRegion region;
        for (const PixelRect& rect : c.added) {
            region.add(rect);
        }
        EXPECT_EQ(region.rects().size(), c.parts);
        EXPECT_TRUE(disjoint(region));
        for (const PixelRect& rect : c.added) {
            EXPECT_EQ(coveredOf(region, rect), rect.area()) << "every added pixel is kept";
        }
    }
}

TEST(DamageRegionTest, SimplifyClipsToTheTargetAndCapsThePartsWithoutOverlap) {
    DamageRegion region;
    for (int i = 0; i < 8; ++i) {
        region.add({i * 130, (i % 3) * 300, 20, 20});
    }
    region.add({-50, -50, 30, 30}); // wholly outside
    region.add({990, 10, 40, 20});  // half outside
    ASSERT_GT(region.rects().size(), 4u);
    const PixelRect target{0, 0, 1000, 800};
    region.simplify(target, 4);
    EXPECT_LE(region.rects().size(), 4u);
    EXPECT_TRUE(disjoint(region));
    for (const PixelRect& part : region.rects()) {
        EXPECT_EQ(part.intersection(target), part);
    }
    for (int i = 0; i < 8; ++i) {
        const PixelRect kept = PixelRect{i * 130, (i % 3) * 300, 20, 20}.intersection(target);
        EXPECT_EQ(coveredOf(region, kept), kept.area());
    }
    // The target ends at x 1000, so 10 of the 40 columns remain: 10 x 20 = 200.
    EXPECT_EQ(coveredOf(region, {990, 10, 10, 20}), 200);
}

} // namespace
