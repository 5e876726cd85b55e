#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

// A dynamically typed value, as read from plists and similar data files. Conversions never fail:
// a value of another type converts where that makes sense and otherwise gives 0, false, "" or an
// empty container, so a damaged data file degrades to defaults instead of crashing.
class Value {
public:
    enum class Type { Null, Boolean, Integer, Float, Double, String, Vector, Map };

    Value() = default;
    Value(bool v)
        : data(v) {}
    Value(int v)
        : data(v) {}
    Value(float v)
        : data(v) {}
    Value(double v)
        : data(v) {}
    Value(const char* v)
        : data(std::string(v ? v : "")) {}
    Value(std::string v)
        : data(std::move(v)) {}
    Value(ValueVector v)
        : data(std::move(v)) {}
    Value(ValueMap v)
        : data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(data.index()); }
    bool isNull() const { return getType() == Type::Null; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // The contained container, or a shared empty one for any other type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, int, float, double, std::string, ValueVector, ValueMap> data;
};

} // namespace engine
