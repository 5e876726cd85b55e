#pragma once
// Names for the cases of parameterised suites: CTest lists each case under its name, so a name
// must be readable, stable and unique within its suite.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

// "<index>_<text>" with every run of characters that may not stand in a test name turned into
// one '_'. The index keeps two cases unique when their texts read alike.
inline std::string caseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0) {
            if (gap) {
                name += '_';
            }
            name += static_cast<char>(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

} // namespace test_support
