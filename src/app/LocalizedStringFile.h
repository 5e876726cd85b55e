#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// Reads the text of a language file: one `"key" = "value";` a line, where `\n` in a value is a
// line break. Lines holding a comment marker or no "=" are skipped, and the first line of a key
// wins. Never fails: what cannot be read adds nothing.
void parseLocalizedStrings(std::string_view text,
                           std::unordered_map<std::string, std::string>& entries);
