/*
 * Checks that converting a Value never fails: a value of the wrong type or an unreadable text
 * gives a neutral result such as 0, false or an empty container. Numbers too large for int stop at
 * its limits, and numeric texts follow the same rules as numbers.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

// One row of the table; `what` is printed when the row fails.
struct IntCase {
    const char* what;
    Value value;
    int expected;
};

TEST(ValueTest, AsIntTruncatesInRangeAndSaturatesOutOfRangeNumbersAndTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // C++ leaves the cast of an out-of-range or NaN double to int undefined, so asInt() has to
    // settle these before casting. The rows step across both limits: 2147483647.0 still fits,
    // 2147483648.0 gives INT_MAX. The text "1e400" is beyond double itself, whose largest value is
    // about 1.8e308.
    const std::vector<IntCase> cases = {
        {"null", Value(), 0},
        {"true", Value(true), 1},
        {"int", Value(-42), -42},
        {"float truncates toward zero", Value(-2.9f), -2},
        {"double truncates toward zero", Value(7.99), 7},
        {"largest int as double", Value(2147483647.0), INT_MAX},
        {"smallest int as double", Value(-2147483648.0), INT_MIN},
        {"just above int as double", Value(2147483648.0), INT_MAX},
        {"just below int as double", Value(-2147483649.0), INT_MIN},
        {"huge float", Value(1e30f), INT_MAX},
        {"huge negative float", Value(-1e30f), INT_MIN},
        {"huge double", Value(1e300), INT_MAX},
        {"infinite double", Value(-inf), INT_MIN},
        {"NaN float", Value(std::numeric_limits<float>::quiet_NaN()), 0},
        {"NaN double", Value(nan), 0},
        {"numeric text", Value("12.7"), 12},
        {"huge text", Value("1e30"), INT_MAX},
        {"huge negative text", Value("-99999999999"), INT_MIN},
        {"text beyond double", Value("1e400"), INT_MAX},
        {"NaN text", Value("nan"), 0},
        {"not a number", Value("two"), 0},
        {"array", Value(ValueVector{Value(3)}), 0},
        {"dict", Value(ValueMap{{"format", Value(2)}}), 0},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.expected) << c.what;
    }
}

TEST(ValueTest, OtherConversionsGiveTheValueOrANeutralOne) {
    EXPECT_TRUE(Value("yes").asBool());
    EXPECT_TRUE(Value("0.5").asBool());
    EXPECT_FALSE(Value("no").asBool());
    EXPECT_FALSE(Value(0.0).asBool());
    EXPECT_FLOAT_EQ(Value("2.5").asFloat(), 2.5f);
    EXPECT_DOUBLE_EQ(Value(3).asDouble(), 3.0);
    EXPECT_DOUBLE_EQ(Value("x").asDouble(), 0.0);
    EXPECT_EQ(Value(false).asString(), "false");
    EXPECT_EQ(Value(-7).asString(), "-7");
    EXPECT_EQ(Value(2.5).asString(), "2.5");
    EXPECT_EQ(Value(ValueMap{}).asString(), "");
    // Asking for the wrong container gives an empty one, so callers can loop over the result
    // without checking the type.
    EXPECT_TRUE(Value("text").asValueVector().empty());
    EXPECT_TRUE(Value(ValueVector{Value(1)}).asValueMap().empty());
    EXPECT_EQ(Value(ValueVector{Value(1), Value("a")}).asValueVector().size(), 2u);
}

} // namespace
} // namespace engine
