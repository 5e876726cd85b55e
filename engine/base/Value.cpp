/*
 * Reads a stored value as whichever type the caller asks for, converting where it can and
 * otherwise giving false, zero or something empty. The scalar getters switch on the stored type;
 * strings are read as numbers through parseNumber, and asInt narrows through clampToInt. The
 * container getters convert nothing and return references.
 */
#include "engine/base/Value.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace engine {
namespace {

// Casting a number outside int's range is undefined, and damaged data files hold such numbers:
// they saturate at the ends of the range, and NaN reads as 0.
int clampToInt(double v) {
    // Tested first because every comparison with NaN is false, so it would slip past both range
    // checks into the cast.
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(v);
}

double parseNumber(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Text after a leading number is ignored: "12px" gives 12, while "px" leaves `end` at the
    // start and gives 0.
    return end == text.c_str() ? 0.0 : v;
}

} // namespace

bool Value::asBool() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(data);
    case Type::Integer:
        return std::get<int>(data) != 0;
    case Type::Float:
        return std::get<float>(data) != 0;
    case Type::Double:
        return std::get<double>(data) != 0;
    case Type::String: {
        const auto& s = std::get<std::string>(data);
        // The words are case-sensitive: "True" is false, as are "no" and "0.0", but "2" is true.
        return s == "true" || s == "yes" || parseNumber(s) != 0;
    }
    default:
        return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(data) ? 1 : 0;
    case Type::Integer:
        return std::get<int>(data);
    case Type::Float:
        return clampToInt(std::get<float>(data));
    case Type::Double:
        return clampToInt(std::get<double>(data));
    case Type::String:
        return clampToInt(parseNumber(std::get<std::string>(data)));
    default:
        return 0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(data) ? 1 : 0;
    case Type::Integer:
        return std::get<int>(data);
    case Type::Float:
        return std::get<float>(data);
    case Type::Double:
        return std::get<double>(data);
    case Type::String:
        return parseNumber(std::get<std::string>(data));
    default:
        return 0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(data) ? "true" : "false";
    case Type::Integer:
        return std::to_string(std::get<int>(data));
    case Type::Float:
    case Type::Double: {
        std::ostringstream out;
        // The stream's default precision keeps six significant digits, so 1234567.0 becomes
        // "1.23457e+06" and reading the text back can give a different number.
        out << asDouble();
        return out.str();
    }
    case Type::String:
        return std::get<std::string>(data);
    default:
        return {};
    }
}

const ValueVector& Value::asValueVector() const {
    // Static, so the reference stays valid after the call; one to the stored vector lasts only
    // while this Value still holds it.
    static const ValueVector empty;
    const auto* v = std::get_if<ValueVector>(&data);
    return v ? *v : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    const auto* m = std::get_if<ValueMap>(&data);
    return m ? *m : empty;
}

} // namespace engine
