#pragma once

#include "platform/DimensionUtil.h"

#include <type_traits>
#include <utility>

// The three spaces in which screen positions and lengths are expressed, and the conversions
// between them. They scale only: no origin moves and no axis flips, so they serve for lengths
// and for positions measured from a shared corner. The density d is asked of the Java side on
// every conversion that needs it; sx and sy are the view's current scale factors.
namespace dimension {

// Physical screen pixels.
struct NativeRawScreen {};
// The platform's density-independent points: pixels = points x d.
struct NativePoint {};
// The engine's scene units: pixels = units x sx (horizontally), x sy (vertically).
struct ScenePoint {};

template <typename Space>
struct Size {
    float width = 0;
    float height = 0;
};

namespace detail {

// The view's scale factors (pixels per scene unit); 1 and 1 before there is a view. Main thread.
std::pair<float, float> sceneScale();

template <typename...>
inline constexpr bool kNoConversion = false;

} // namespace detail

namespace helper {

// The screen's size in `Space`.
template <typename Space>
Size<Space> getScreenSize() {
    const engine::Size pixels = DimensionUtil::getScreenSize();
    if constexpr (std::is_same_v<Space, NativeRawScreen>) {
        return {pixels.width, pixels.height};
    } else if constexpr (std::is_same_v<Space, NativePoint>) {
        const float d = DimensionUtil::getScaleFactor();
        return {pixels.width / d, pixels.height / d};
    } else {
        static_assert(std::is_same_v<Space, ScenePoint>, "not a screen space");
        const auto [sx, sy] = detail::sceneScale();
        return {pixels.width / sx, pixels.height / sy};
    }
}

} // namespace helper

// (x, y) in From, expressed in To. With the density unreadable (0), conversions that divide by
// it give infinities and those that multiply by it give 0.
template <typename From, typename To>
std::pair<float, float> trip(float x, float y) {
    if constexpr (std::is_same_v<From, ScenePoint> && std::is_same_v<To, NativeRawScreen>) {
        const auto [sx, sy] = detail::sceneScale();
        return {x * sx, y * sy};
    } else if constexpr (std::is_same_v<From, NativeRawScreen> && std::is_same_v<To, ScenePoint>) {
        const auto [sx, sy] = detail::sceneScale();
        return {x / sx, y / sy};
    } else if constexpr (std::is_same_v<From, NativePoint> && std::is_same_v<To, NativeRawScreen>) {
        const float d = DimensionUtil::getScaleFactor();
        return {x * d, y * d};
    } else if constexpr (std::is_same_v<From, NativeRawScreen> && std::is_same_v<To, NativePoint>) {
        const float d = DimensionUtil::getScaleFactor();
        return {x / d, y / d};
    } else if constexpr (std::is_same_v<From, NativePoint> && std::is_same_v<To, ScenePoint>) {
        const float d = DimensionUtil::getScaleFactor();
        const auto [sx, sy] = detail::sceneScale();
        return {(d * x) / sx, (d * y) / sy};
    } else if constexpr (std::is_same_v<From, ScenePoint> && std::is_same_v<To, NativePoint>) {
        const float d = DimensionUtil::getScaleFactor();
        const auto [sx, sy] = detail::sceneScale();
        return {(sx * x) / d, (sy * y) / d};
    } else {
        static_assert(detail::kNoConversion<From, To>, "no conversion between these spaces");
    }
}

} // namespace dimension
