/*
 * Reads property-list XML into a tree of Value objects. parse loads the text with pugixml, finds
 * the first element under plist and passes it to convert, which calls itself for the contents of
 * dict and array. One bad element fails the whole parse, and the caller's value is then left
 * untouched because the result is built in a local first.
 */
#include "engine/render/PropertyList.h"

#include <pugixml.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Real atlases and particle files nest three or four levels; this bounds the recursion on
// hostile input.
constexpr int kMaxDepth = 32;

// The top element has depth 0, so depth 32 is still accepted and 33 fails. An element name not
// handled below is a failure, not something to skip.
bool convert(const pugi::xml_node& node, Value& out, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (std::strcmp(child.name(), "key") != 0) {
                return false;
            }
            // A key's value is the next element sibling; text nodes between the two are passed
            // over, and a key with nothing after it fails.
            pugi::xml_node value = child.next_sibling();
            while (value && value.type() != pugi::node_element) {
                value = value.next_sibling();
            }
            if (!value) {
                return false;
            }
            Value converted;
            if (!convert(value, converted, depth + 1)) {
                return false;
            }
            // A repeated key replaces the earlier value.
            map[child.text().get()] = std::move(converted);
            // Moving child onto the value makes the loop's own step land on the next key.
            child = value;
        }
        out = Value(std::move(map));
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            Value converted;
            if (!convert(child, converted, depth + 1)) {
                return false;
            }
            vector.push_back(std::move(converted));
        }
        out = Value(std::move(vector));
        return true;
    }
    const char* text = node.text().get();
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        out = Value(std::string(text));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(text, &end, 10);
        // Only a text with no leading number fails; "12px" gives 12.
        if (end == text) {
            return false;
        }
        // Out-of-range numbers saturate instead of wrapping: 3000000000 becomes 2147483647.
        const long long clamped = v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v);
        out = Value(static_cast<int>(clamped));
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end == text) {
            return false;
        }
        out = Value(v);
        return true;
    }
    if (std::strcmp(name, "true") == 0) {
        out = Value(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        out = Value(false);
        return true;
    }
    return false;
}

} // namespace

bool PropertyList::parse(const std::string& xml, Value& out) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) {
        return false;
    }
    pugi::xml_node root = document.child("plist");
    if (!root) {
        return false;
    }
    pugi::xml_node top = root.first_child();
    while (top && top.type() != pugi::node_element) {
        top = top.next_sibling();
    }
    Value converted;
    if (!top || !convert(top, converted, 0)) {
        return false;
    }
    out = std::move(converted);
    return true;
}

} // namespace engine
