#pragma once

#include "engine/base/Value.h"

#include <string>

namespace engine {

// XML property lists (sprite atlases, particle definitions) read into Values: dict -> ValueMap,
// array -> ValueVector, string/date/data -> string, integer -> int, real -> double, true/false ->
// bool.
class PropertyList {
public:
    // False, and `out` untouched, when the text is not a well-formed property list (including
    // one nested deeper than a data file ever is).
    static bool parse(const std::string& xml, Value& out);
};

} // namespace engine
