#pragma once
// One way to compare a probed pixel with the colour a test expects.

#include "engine/base/Color.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_support {

// The colour channels of `actual` each within `tolerance` of `expected`'s; alpha is not compared
// (a probed pixel of the screen is opaque). Blending rounds differently per back end, hence the
// tolerance.
inline testing::AssertionResult colorNear(engine::Color4B actual, engine::Color4B expected,
                                          int tolerance = 3) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return testing::AssertionFailure()
               << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
               << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
               << int(expected.b) << ") within " << tolerance;
    }
    return testing::AssertionSuccess();
}

} // namespace test_support
