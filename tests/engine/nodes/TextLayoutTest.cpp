#include "engine/nodes/TextLayout.h"

#include "engine/render/FontFace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::TextLayout;

// Every character is 10 pixels wide and a space 5, so widths can be worked out by hand.
class MonospaceFace : public engine::FontFace {
public:
    int getHeight() const override { return 12; }
    int getLineHeight() const override { return 14; }
    int getAscent() const override { return 10; }
    int measure(std::string_view utf8) const override {
        int width = 0;
        for (unsigned char c : utf8) {
            if ((c & 0xC0) == 0x80) {
                continue; // continuation byte
            }
            width += c == ' ' ? 5 : 10;
        }
        return width;
    }
    engine::Image rasterize(std::string_view) const override { return engine::Image(); }
};

std::vector<std::string> texts(const std::vector<TextLayout::Line>& lines) {
    std::vector<std::string> out;
    for (const TextLayout::Line& line : lines) {
        out.push_back(line.text);
    }
    return out;
}

struct WrapCase {
    const char* name;
    std::string text;
    int maxWidth;
    std::vector<std::string> lines;
};

class TextLayoutWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextLayoutWrapTest, BreaksLinesAsReadersExpect) {
    const WrapCase& c = GetParam();
    MonospaceFace face;
    const std::vector<TextLayout::Line> lines = TextLayout::layout(c.text, face, c.maxWidth);
    EXPECT_EQ(texts(lines), c.lines);
    for (const TextLayout::Line& line : lines) {
        EXPECT_EQ(line.width, face.measure(line.text)) << line.text;
        if (c.maxWidth > 0 && line.text.size() > 3) { // more than one character
            EXPECT_LE(line.width, c.maxWidth) << line.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutWrapTest,
    ::testing::Values(
        WrapCase{"NoWidthNoWrap", "one two three", 0, {"one two three"}},
        WrapCase{"EmptyTextHasNoLines", "", 40, {}},
        WrapCase{"LineFeedsAlwaysBreak", "ab\n\ncd\n", 0, {"ab", "", "cd", ""}},
        WrapCase{"CarriageReturnsAreDropped", "ab\r\ncd", 0, {"ab", "cd"}},
        // "one two" is 65 wide; the space at the break goes.
        WrapCase{"WrapsAtSpaces", "one two three", 70, {"one two", "three"}},
        WrapCase{"SpacesAtTheBreakGo", "one   two", 40, {"one", "two"}},
        WrapCase{"LeadingSpacesOfAParagraphStay", "  ab cd", 40, {"  ab", "cd"}},
        WrapCase{"LongWordIsSplitBetweenCharacters", "abcdefg hi", 30, {"abc", "def", "g", "hi"}},
        WrapCase{"NarrowerThanOneCharacterStillMakesProgress", "abc", 5, {"a", "b", "c"}},
        // Japanese and Chinese have no spaces: any two CJK characters may break.
        // The prolonged-sound mark stays with the kana before it.
        WrapCase{
            "CjkBreaksBetweenAnyTwoCharacters", "新しいゲーム", 25, {"新し", "い", "ゲー", "ム"}},
        WrapCase{"CjkClosingPunctuationStaysWithItsCharacter",
                 "はい。いいえ",
                 20,
                 {"は", "い。", "いい", "え"}},
        WrapCase{"CjkNextToLatinMayBreak", "设置abc", 30, {"设置", "abc"}},
        WrapCase{"InvalidBytesBecomeReplacementCharacters",
                 std::string("a\xFF\xC3z"),
                 0,
                 {"a\xEF\xBF\xBD\xEF\xBF\xBDz"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST(TextLayoutTest, TruncatedAndOverlongSequencesNeverReadPastTheText) {
    // An overlong slash, a surrogate and a lead byte cut off at the end: one U+FFFD per byte.
    const std::string sanitized =
        TextLayout::sanitize(std::string("\xC0\xAF") + "\xED\xA0\x80" + "\xE3\x81");
    std::string expected;
    for (int i = 0; i < 7; ++i) {
        expected += "\xEF\xBF\xBD";
    }
    EXPECT_EQ(sanitized, expected);
}

} // namespace
