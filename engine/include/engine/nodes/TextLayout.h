#pragma once

#include <string>
#include <vector>

namespace engine {

class FontFace;

// Breaks a label's text into lines. Line feeds always break; with a width to keep to, lines also
// wrap greedily at spaces and between any two CJK characters (closing CJK punctuation stays with
// the character before it), and a word wider than the whole width is split between characters.
// Spaces where a line wraps are dropped. Texts are UTF-8; bytes that are not valid UTF-8 are
// replaced by U+FFFD before anything else.
class TextLayout {
public:
    struct Line {
        std::string text;
        int width = 0; // advance width in the font, pixels
    };

    // `maxWidth` of 0 or less: no wrapping. An empty text has no lines.
    static std::vector<Line> layout(const std::string& utf8, const FontFace& font, int maxWidth);

    // The text with every invalid byte sequence replaced by U+FFFD and carriage returns dropped.
    static std::string sanitize(const std::string& utf8);
    // Whether a line may break before or after this code point without a space.
    static bool isCjk(char32_t codePoint);
};

} // namespace engine
