// Feeds arbitrary bytes to the language-file reader as if they were a language file, and checks
// what it keeps: no key holds a line feed, a value holds one only for a "\n" of the text, and
// reading the text again after itself changes nothing (the first line of a key wins).

#include "app/LocalizedStringFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "language file: %s:\n%.*s\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unordered_map<std::string, std::string> entries;
    parseLocalizedStrings(text, entries);
    const std::size_t escapes = countOf(text, "\\n");
    for (const auto& [key, value] : entries) {
        if (key.find('\n') != std::string::npos) {
            fail("a key holds a line feed", text);
        }
        if (static_cast<std::size_t>(std::count(value.begin(), value.end(), '\n')) > escapes) {
            fail("a value holds a line feed the text does not escape", text);
        }
        if (text.find(key) == std::string_view::npos) {
            fail("a key that is not in the text", text);
        }
    }
    std::string twice(text);
    twice += '\n';
    twice += text;
    std::unordered_map<std::string, std::string> again;
    parseLocalizedStrings(twice, again);
    if (again != entries) {
        fail("the text read after itself changes the table", text);
    }
    return 0;
}
