// Reading the text of a language file into a table of keys and their texts.
#include "app/LocalizedStringFile.h"

namespace {

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view trimLeading(std::string_view text, char c) {
    while (!text.empty() && text.front() == c) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trimTrailing(std::string_view text, char c) {
    while (!text.empty() && text.back() == c) {
        text.remove_suffix(1);
    }
    return text;
}

std::string expandLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void parseLine(std::string_view line, std::unordered_map<std::string, std::string>& entries) {
    // A file saved with CRLF line ends would otherwise keep the carriage return, and with it the
    // value's closing quote and semicolon, in every text shown.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.find("/*") != std::string_view::npos || line.find("//") != std::string_view::npos) {
        return;
    }
    const auto equals = line.find('=');
    if (line.empty() || equals == std::string_view::npos) {
        return;
    }
    // The character just before "=" is the blank (or the closing quote) of the key.
    std::string_view key = line.substr(0, equals == 0 ? 0 : equals - 1);
    std::string_view value = line.substr(equals + 1);
    key = trimTrailing(trimLeading(trimBlanks(key), '"'), '"');
    value = trimTrailing(trimTrailing(trimLeading(trimBlanks(value), '"'), ';'), '"');
    entries.try_emplace(std::string(key), expandLineBreaks(value));
}

} // namespace

void parseLocalizedStrings(std::string_view text,
                           std::unordered_map<std::string, std::string>& entries) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        parseLine(rest.substr(0, end), entries);
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
}
