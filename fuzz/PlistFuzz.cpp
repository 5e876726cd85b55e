// Feeds arbitrary bytes to the property-list reader as if they were a sprite atlas or a particle
// file, and reads every value it accepts through every conversion, as the atlas and particle
// readers do with whatever type a damaged file holds.

#include "engine/base/Value.h"
#include "engine/render/PropertyList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void readEverything(const engine::Value& value) {
    (void)value.asBool();
    (void)value.asInt();
    (void)value.asFloat();
    (void)value.asDouble();
    (void)value.asString();
    const engine::ValueVector& vector = value.asValueVector();
    const engine::ValueMap& map = value.asValueMap();
    // A container reads as itself and as no other kind of container.
    if (value.getType() != engine::Value::Type::Vector && !vector.empty()) {
        std::fprintf(stderr, "a non-array value reads as a non-empty array\n");
        std::abort();
    }
    if (value.getType() != engine::Value::Type::Map && !map.empty()) {
        std::fprintf(stderr, "a non-dict value reads as a non-empty dict\n");
        std::abort();
    }
    for (const engine::Value& element : vector) {
        readEverything(element);
    }
    for (const auto& [key, element] : map) {
        readEverything(element);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Value root("untouched");
    if (!engine::PropertyList::parse(text, root)) {
        if (root != engine::Value("untouched")) {
            std::fprintf(stderr, "a rejected property list changed its output\n");
            std::abort();
        }
        return 0;
    }
    readEverything(root);
    return 0;
}
