// The settings keys' typed access to the engine's store.
#include "store/SettingsKeys.h"

#include "engine/storage/UserDefault.h"

#include <cassert>
#include <climits>
#include <cstring>

namespace SettingsKeys {
namespace {

engine::UserDefault& store() {
    return *engine::UserDefault::getInstance();
}

[[maybe_unused]] bool isModeKey(const char* name) {
    return std::strstr(name, "%d") != nullptr;
}

// A key as given when it needs no mode; asserts when it does.
const char* plain(const char* name) {
    assert(!isModeKey(name) && "a statistics key needs the draw mode");
    return name;
}

int readInt(const SettingKey<int>& key, const std::string& name, int fallback) {
    const int value = store().getIntegerForKey(name, fallback);
    if (!key.nonNegative) {
        return value;
    }
    // The store keeps a number beyond the int range as a float and reads it as an int's default;
    // a count that large is saturated instead of forgotten.
    const float wide = store().getFloatForKey(name, 0.0f);
    if (wide >= 2147483648.0f) {
        return INT_MAX;
    }
    return value < 0 || wide < 0.0f ? 0 : value;
}

float readFloat(const SettingKey<float>& key, const std::string& name, float fallback) {
    const float value = store().getFloatForKey(name, fallback);
    // Written so that a NaN kept in memory reads as 0 too.
    return key.nonNegative && !(value >= 0.0f) ? 0.0f : value;
}

} // namespace

std::string forMode(const char* pattern, bool draw3) {
    std::string key(pattern);
    const std::size_t at = key.find("%d");
    if (at != std::string::npos) {
        key.replace(at, 2, std::to_string(modeNumber(draw3)));
    }
    return key;
}

bool read(const SettingKey<bool>& key) {
    return store().getBoolForKey(plain(key.name), key.defaultValue);
}
int read(const SettingKey<int>& key) {
    return readInt(key, plain(key.name), key.defaultValue);
}
float read(const SettingKey<float>& key) {
    return readFloat(key, plain(key.name), key.defaultValue);
}
std::string read(const SettingKey<const char*>& key) {
    return store().getStringForKey(plain(key.name), key.defaultValue);
}
int read(const SettingKey<int>& key, bool draw3) {
    return readInt(key, forMode(key.name, draw3), key.defaultValue);
}
float read(const SettingKey<float>& key, bool draw3) {
    return readFloat(key, forMode(key.name, draw3), key.defaultValue);
}
int read(const SettingKey<int>& key, bool draw3, int fallback) {
    return readInt(key, forMode(key.name, draw3), fallback);
}
float read(const SettingKey<float>& key, bool draw3, float fallback) {
    return readFloat(key, forMode(key.name, draw3), fallback);
}

void write(const SettingKey<bool>& key, bool value) {
    store().setBoolForKey(plain(key.name), value);
}
void write(const SettingKey<int>& key, int value) {
    store().setIntegerForKey(plain(key.name), value);
}
void write(const SettingKey<float>& key, float value) {
    store().setFloatForKey(plain(key.name), value);
}
void write(const SettingKey<const char*>& key, const std::string& value) {
    store().setStringForKey(plain(key.name), value);
}
void write(const SettingKey<int>& key, bool draw3, int value) {
    store().setIntegerForKey(forMode(key.name, draw3), value);
}
void write(const SettingKey<float>& key, bool draw3, float value) {
    store().setFloatForKey(forMode(key.name, draw3), value);
}

void flush() {
    store().flush();
}

} // namespace SettingsKeys
