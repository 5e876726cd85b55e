// The settings keys' typed access to the engine's store.
#include "store/SettingsKeys.h"

#include "engine/storage/UserDefault.h"

#include <cassert>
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
    return store().getIntegerForKey(plain(key.name), key.defaultValue);
}
float read(const SettingKey<float>& key) {
    return store().getFloatForKey(plain(key.name), key.defaultValue);
}
std::string read(const SettingKey<const char*>& key) {
    return store().getStringForKey(plain(key.name), key.defaultValue);
}
int read(const SettingKey<int>& key, bool draw3) {
    return store().getIntegerForKey(forMode(key.name, draw3), key.defaultValue);
}
float read(const SettingKey<float>& key, bool draw3) {
    return store().getFloatForKey(forMode(key.name, draw3), key.defaultValue);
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
