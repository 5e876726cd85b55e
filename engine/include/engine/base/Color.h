/*
 * Holds colours as bytes for exact comparison and as floats for arithmetic. Bytes become floats
 * through an explicit constructor dividing by 255, and `toColor4B` brings them back, so a byte
 * colour survives the round trip while finer or out-of-range float values do not.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    static const Color3B WHITE;
    static const Color3B BLACK;
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : r(r)
        , g(g)
        , b(b)
        , a(a) {}
    constexpr Color4B(Color3B c, std::uint8_t a)
        : r(c.r)
        , g(c.g)
        , b(c.b)
        , a(a) {}
    constexpr bool operator==(const Color4B&) const = default;

    static const Color4B WHITE;
    static const Color4B BLACK;
    static const Color4B TRANSPARENT;
};

// Components in 0..1, for blending and shader-like arithmetic.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r, float g, float b, float a)
        : r(r)
        , g(g)
        , b(b)
        , a(a) {}
    constexpr explicit Color4F(Color4B c)
        : r(c.r / 255.0f)
        , g(c.g / 255.0f)
        , b(c.b / 255.0f)
        , a(c.a / 255.0f) {}
    constexpr bool operator==(const Color4F&) const = default;
    Color4B toColor4B() const;
};

// Defined after the structs because a type is still incomplete inside its own body; `inline` lets
// every including source share one definition.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::TRANSPARENT{0, 0, 0, 0};

inline Color4B Color4F::toColor4B() const {
    auto channel = [](float v) {
        // Clamping comes first because casting a float beyond the byte range is undefined. Adding
        // 0.5 rounds where the cast would truncate: 0.5 gives 128, 1 gives 255.
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    };
    return {channel(r), channel(g), channel(b), channel(a)};
}

} // namespace engine
