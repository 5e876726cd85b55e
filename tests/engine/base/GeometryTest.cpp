/*
 * Checks the geometry types with small numbers that can be worked out by hand: a transform against
 * its inverse, the box of a turned rect, and the edge rules of Rect.
 */
#include "engine/base/Geometry.h"

#include <gtest/gtest.h>

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

TEST(GeometryTest, InverseUndoesATransformWithRotationScaleAndTranslation) {
    const float angle = 0.7f;
    const AffineTransform rotate{
        std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
    const AffineTransform t =
        AffineTransform::translation(30, -12) * rotate * AffineTransform::scaling(2, 0.5f);
    const Vec2 p(13, 7);
    const Vec2 back = t.inverse().apply(t.apply(p));
    // Float sines and products round, so the point comes back close to where it was, not exactly.
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
}

TEST(GeometryTest, TransformedRectIsTheBoxAroundItsCorners) {
    // A quarter turn maps (0..10, 0..20) to (-20..0, 0..10).
    const AffineTransform quarter{0, 1, -1, 0, 0, 0};
    const Rect box = quarter.apply(Rect(0, 0, 10, 20));
    EXPECT_FLOAT_EQ(box.getMinX(), -20);
    EXPECT_FLOAT_EQ(box.getMaxX(), 0);
    EXPECT_FLOAT_EQ(box.getMinY(), 0);
    EXPECT_FLOAT_EQ(box.getMaxY(), 10);
}

TEST(GeometryTest, RectContainsItsEdgesAndIntersectionOfDisjointRectsIsEmpty) {
    const Rect r(10, 10, 20, 30);
    EXPECT_TRUE(r.containsPoint({10, 40}));
    EXPECT_FALSE(r.containsPoint({9.99f, 20}));
    // The first rect spans 10..30 by 10..40. A gap must give size 0, not a negative width such as
    // 30 - 100.
    const Rect apart = r.intersection(Rect(100, 100, 5, 5));
    EXPECT_EQ(apart.size.width, 0);
    EXPECT_EQ(apart.size.height, 0);
    EXPECT_EQ(r.intersection(Rect(20, 0, 100, 20)), Rect(20, 10, 10, 10));
}

} // namespace
