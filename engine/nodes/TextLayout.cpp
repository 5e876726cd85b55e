#include "engine/nodes/TextLayout.h"

#include "engine/render/FontFace.h"

#include <string_view>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at `i` and advances past it; invalid sequences (overlong forms,
// surrogates, truncated tails, stray continuation bytes) come back as U+FFFD, one byte each.
char32_t decodeAt(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + length > s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

// Closing punctuation and the prolonged-sound mark never start a line.
bool staysWithPrevious(char32_t cp) {
    static constexpr std::u32string_view closers = U"、。，．：；？！）」』】〉》〕］｝ー・";
    return closers.find(cp) != std::u32string_view::npos;
}

// A piece of a paragraph that a line may not break inside (except a too-long word): a run of
// spaces, a run of other characters, or one CJK character with the closers that follow it.
struct Token {
    std::string_view text;
    bool space = false;
};

std::vector<Token> tokenize(std::string_view paragraph) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < paragraph.size()) {
        const std::size_t start = i;
        std::size_t next = i;
        const char32_t cp = decodeAt(paragraph, next);
        if (cp == U' ') {
            while (i < paragraph.size() && paragraph[i] == ' ') {
                ++i;
            }
            tokens.push_back({paragraph.substr(start, i - start), true});
            continue;
        }
        i = next;
        if (TextLayout::isCjk(cp)) {
            // Closers glue on.
            while (i < paragraph.size()) {
                std::size_t after = i;
                if (!staysWithPrevious(decodeAt(paragraph, after))) {
                    break;
                }
                i = after;
            }
        } else {
            while (i < paragraph.size()) {
                std::size_t after = i;
                const char32_t c = decodeAt(paragraph, after);
                if (c == U' ' || TextLayout::isCjk(c)) {
                    break;
                }
                i = after;
            }
        }
        tokens.push_back({paragraph.substr(start, i - start), false});
    }
    return tokens;
}

void wrapParagraph(std::string_view paragraph, const FontFace& font, int maxWidth,
                   std::vector<TextLayout::Line>& lines) {
    if (maxWidth <= 0) {
        lines.push_back({std::string(paragraph), font.measure(paragraph)});
        return;
    }
    const std::size_t firstLine = lines.size();
    std::string line;
    std::string pendingSpaces;
    bool lineStarted = false; // a paragraph's leading spaces count; those at a wrap do not
    const auto finishLine = [&] {
        lines.push_back({line, font.measure(line)});
        line.clear();
        pendingSpaces.clear();
        lineStarted = true;
    };
    for (const Token& token : tokenize(paragraph)) {
        if (token.space) {
            if (line.empty() && lineStarted) {
                continue;
            }
            pendingSpaces += token.text;
            continue;
        }
        std::string candidate = line + pendingSpaces;
        candidate += token.text;
        if (font.measure(candidate) <= maxWidth) {
            line = std::move(candidate);
            pendingSpaces.clear();
            continue;
        }
        if (!line.empty()) {
            finishLine();
        } else {
            pendingSpaces.clear(); // leading spaces that do not fit with the word go
        }
        if (font.measure(token.text) <= maxWidth) {
            line = std::string(token.text);
            continue;
        }
        // A word wider than the line: as many characters per line as fit, at least one.
        std::size_t i = 0;
        while (i < token.text.size()) {
            std::size_t next = i;
            decodeAt(token.text, next);
            std::string grown = line;
            grown.append(token.text.substr(i, next - i));
            if (!line.empty() && font.measure(grown) > maxWidth) {
                finishLine();
                continue;
            }
            line = std::move(grown);
            i = next;
        }
    }
    if (!line.empty()) {
        lines.push_back({line, font.measure(line)});
    } else if (lines.size() == firstLine) {
        lines.push_back({pendingSpaces, font.measure(pendingSpaces)}); // an empty paragraph
    }
}

} // namespace

std::string TextLayout::sanitize(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = decodeAt(utf8, i);
        if (cp != U'\r') {
            appendUtf8(out, cp);
        }
    }
    return out;
}

bool TextLayout::isCjk(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || // Hangul jamo
           (cp >= 0x2E80 && cp <= 0x2FFF) || // radicals
           (cp >= 0x3000 && cp <= 0x4DBF) || // punctuation, kana, bopomofo, extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) || // unified ideographs
           (cp >= 0xA960 && cp <= 0xA97F) || // Hangul jamo extended
           (cp >= 0xAC00 && cp <= 0xD7AF) || // Hangul syllables
           (cp >= 0xF900 && cp <= 0xFAFF) || // compatibility ideographs
           (cp >= 0xFE30 && cp <= 0xFE4F) || // compatibility forms
           (cp >= 0xFF00 && cp <= 0xFFEF) || // full-width forms
           (cp >= 0x20000 && cp <= 0x3FFFF); // supplementary ideographs
}

std::vector<TextLayout::Line> TextLayout::layout(const std::string& utf8, const FontFace& font,
                                                 int maxWidth) {
    std::vector<Line> lines;
    if (utf8.empty()) {
        return lines;
    }
    const std::string text = sanitize(utf8);
    std::string_view rest = text;
    while (true) {
        const std::size_t feed = rest.find('\n');
        wrapParagraph(rest.substr(0, feed), font, maxWidth, lines);
        if (feed == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(feed + 1);
    }
    return lines;
}

} // namespace engine
