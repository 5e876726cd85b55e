/*
 * Exercises PropertyList::parse on XML text held in memory, covering the values it builds, the
 * limits of its numbers and the input it refuses. Most cases wrap a fragment in a plist root,
 * parse it into a Value and compare the whole tree with an expected one. Refused input must also
 * leave the caller's Value as it was, which is checked by filling it beforehand.
 */
#include "engine/render/PropertyList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>";
}

TEST(PropertyListTest, ReadsEveryElementTypeIntoItsValue) {
    const std::string xml = wrap(R"(
<dict>
    <!-- comments and white space between a key and its value are skipped -->
    <key>frames</key>
    <dict>
        <key>d1.png</key>
        <dict><key>frame</key><string>{{2,2},{120,180}}</string><key>rotated</key><true/></dict>
    </dict>
    <key>list</key><array><integer>-3</integer><real>2.5</real><false/><date>2024</date><data>AA==</data></array>
    <key>empty</key><dict/>
</dict>)");
    // Dates and data come out as plain strings: the base64 text AA== is expected undecoded, and
    // the braces of the frame string are not taken apart.
    Value out;
    ASSERT_TRUE(PropertyList::parse(xml, out));
    const Value expected(ValueMap{
        {"frames", Value(ValueMap{{"d1.png", Value(ValueMap{{"frame", Value("{{2,2},{120,180}}")},
                                                            {"rotated", Value(true)}})}})},
        {"list",
         Value(ValueVector{Value(-3), Value(2.5), Value(false), Value("2024"), Value("AA==")})},
        {"empty", Value(ValueMap{})},
    });
    EXPECT_EQ(out, expected);
}

TEST(PropertyListTest, OutOfRangeNumbersAreKeptWithinTheirTypes) {
    struct NumberCase {
        const char* element;
        Value expected;
    };
    // Integers clamp to the int range even when the text exceeds 64 bits, as the first two cases
    // do. 2147483648 is just one above INT_MAX. A real too large for a double becomes infinity,
    // while 1e30 still fits.
    const std::vector<NumberCase> cases = {
        {"<integer>99999999999999999999999</integer>", Value(INT_MAX)},
        {"<integer>-9223372036854775809</integer>", Value(INT_MIN)},
        {"<integer>2147483648</integer>", Value(INT_MAX)},
        {"<integer> 17 </integer>", Value(17)},
        {"<real>1e30</real>", Value(1e30)},
        {"<real>1e400</real>", Value(HUGE_VAL)},
    };
    for (const NumberCase& c : cases) {
        Value out;
        ASSERT_TRUE(PropertyList::parse(wrap(c.element), out)) << c.element;
        EXPECT_EQ(out, c.expected) << c.element;
    }
    // NaN compares unequal even to itself, so it can't sit in the table above and is tested with
    // isnan. Its integer reading must be 0.
    Value nan;
    ASSERT_TRUE(PropertyList::parse(wrap("<real>nan</real>"), nan));
    EXPECT_TRUE(std::isnan(nan.asDouble()));
    EXPECT_EQ(nan.asInt(), 0);
}

TEST(PropertyListTest, DamagedTextIsRejectedAndLeavesTheOutputUntouched) {
    const std::string good = wrap("<dict><key>format</key><integer>2</integer></dict>");
    // Forty arrays, opened and closed in balance, so that depth is the only reason to refuse the
    // text.
    std::string deep;
    for (int i = 0; i < 40; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 40; ++i) {
        deep += "</array>";
    }
    // The truncated case drops 12 characters: the 8 of the closing plist tag and the last 4 of the
    // closing dict tag, so the text ends inside a tag.
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 12)},
        {"no plist root", "<dict><key>a</key><integer>1</integer></dict>"},
        {"empty plist", wrap("")},
        {"key without a value", wrap("<dict><key>a</key></dict>")},
        {"value without a key", wrap("<dict><integer>1</integer></dict>")},
        {"unknown element", wrap("<dict><key>a</key><number>1</number></dict>")},
        {"unknown element in an array", wrap("<array><string>a</string><foo/></array>")},
        {"integer that is not a number", wrap("<integer>two</integer>")},
        {"real that is not a number", wrap("<real></real>")},
        {"nested deeper than any data file", wrap(deep)},
    };
    for (const auto& c : cases) {
        // Starts with a recognisable value, so a parser that stored a partial result before
        // failing would be caught.
        Value out("untouched");
        EXPECT_FALSE(PropertyList::parse(c.xml, out)) << c.what;
        EXPECT_EQ(out, Value("untouched")) << c.what;
    }
}

} // namespace
} // namespace engine
