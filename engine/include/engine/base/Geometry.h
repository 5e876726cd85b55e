#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// A point or a vector in scene units (y up).
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y)
        : x(x)
        , y(y) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    // Equal within one single-precision epsilon in each coordinate.
    bool fuzzyEquals(Vec2 o, float tolerance = std::numeric_limits<float>::epsilon()) const {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float width, float height)
        : width(width)
        , height(height) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;
    // The engine's size equality: one single-precision epsilon of tolerance per dimension.
    bool equals(Size o) const {
        constexpr float eps = std::numeric_limits<float>::epsilon();
        return std::fabs(width - o.width) <= eps && std::fabs(height - o.height) <= eps;
    }
};

// An axis-aligned rectangle: lower-left origin and size.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y)
        , size(width, height) {}
    constexpr Rect(Vec2 origin, Size size)
        : origin(origin)
        , size(size) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr bool operator==(const Rect&) const = default;

    // Edges included, as touch hit tests expect.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The overlap of two rectangles; a zero-size rectangle when they do not meet.
    Rect intersection(const Rect& r) const {
        const float x0 = std::max(getMinX(), r.getMinX());
        const float y0 = std::max(getMinY(), r.getMinY());
        const float x1 = std::min(getMaxX(), r.getMaxX());
        const float y1 = std::min(getMaxY(), r.getMaxY());
        if (x1 <= x0 || y1 <= y0) {
            return Rect(x0, y0, 0, 0);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    Rect unionWithRect(const Rect& r) const {
        const float x0 = std::min(getMinX(), r.getMinX());
        const float y0 = std::min(getMinY(), r.getMinY());
        const float x1 = std::max(getMaxX(), r.getMaxX());
        const float y1 = std::max(getMaxY(), r.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

// A 2D affine transform, column-vector convention:
//   x' = a*x + c*y + tx
//   y' = b*x + d*y + ty
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    constexpr bool operator==(const AffineTransform&) const = default;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const {
        const Vec2 p0 = apply(Vec2(r.getMinX(), r.getMinY()));
        const Vec2 p1 = apply(Vec2(r.getMaxX(), r.getMinY()));
        const Vec2 p2 = apply(Vec2(r.getMinX(), r.getMaxY()));
        const Vec2 p3 = apply(Vec2(r.getMaxX(), r.getMaxY()));
        const float x0 = std::min({p0.x, p1.x, p2.x, p3.x});
        const float x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        const float y0 = std::min({p0.y, p1.y, p2.y, p3.y});
        const float y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }

    // this * other: apply `other` first, then this.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    // The inverse; identity when the transform is singular (a node scaled to zero).
    AffineTransform inverse() const {
        const float det = a * d - b * c;
        if (det == 0) {
            return identity();
        }
        const float inv = 1.0f / det;
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    // True when the transform keeps edges axis-aligned (only scaling, flips and translation).
    constexpr bool isAxisAligned() const { return b == 0 && c == 0; }
};

} // namespace engine
