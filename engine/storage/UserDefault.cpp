#include "engine/storage/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kFileName = "settings.json";

// Out-of-range or non-finite floats keep the default rather than hitting undefined conversions.
bool floatToInt(float value, int& out) {
    if (!std::isfinite(value) || value < -2147483648.0f || value >= 2147483648.0f) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// Answers of readFile beside errno values: the file is there but no settings file, so it is set
// aside as a damaged one would be.
constexpr int kNotARegularFile = -1;
constexpr int kTooLarge = -2;

// Far above any real store (a few keys and one suspended game), far below what would stall a
// start or be rewritten at every flush.
constexpr off_t kMaxFileBytes = 4 * 1024 * 1024;

// The file's bytes into `bytes`: 0, kNotARegularFile, kTooLarge, or the errno value of the
// failure (ENOENT when it is simply not there). A FIFO must not block the start, so the file is
// opened without waiting and checked before anything is read.
int readFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return errno;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        // A directory holds no damage of its own; it is left where it is, as an unreadable file.
        return S_ISDIR(status.st_mode) ? EISDIR : kNotARegularFile;
    }
    if (status.st_size > kMaxFileBytes) {
        ::close(fd);
        return kTooLarge;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
            if (bytes.size() > static_cast<std::size_t>(kMaxFileBytes)) {
                ::close(fd);
                bytes.clear();
                return kTooLarge; // it grew while being read
            }
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return error;
        }
    }
    ::close(fd);
    return 0;
}

// Removes the temporary files of flushes that a killed process left in `directory`.
void removeStaleTemporaries(const std::string& directory) {
    const std::string prefix = std::string(".") + kFileName + ".";
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    if (error) {
        return;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // mkostemp's suffix is six characters.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            entry.is_regular_file(error)) {
            if (::unlink(entry.path().c_str()) == 0) {
                logPrint(LogPriority::Info, kEngineLogTag,
                         "UserDefault: removed \"%s\" left by an interrupted write",
                         entry.path().c_str());
            }
        }
    }
}

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Replaces `path` by `text` so that a reader sees the old file or the new one, whatever
// happens meanwhile. On failure the old file is untouched and `reason` says why.
bool replaceFileAtomically(const std::string& path, const std::string& text, std::string& reason) {
    const std::string directory = fs::path(path).parent_path().string();
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        reason = error.message();
        return false;
    }
    std::string temporary = directory + "/." + kFileName + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = errnoText(errno);
        return false;
    }
    auto fail = [&](int errorNumber) {
        reason = errnoText(errorNumber);
        ::unlink(temporary.c_str());
        return false;
    };
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        return fail(errorNumber);
    }
    if (::close(fd) != 0) {
        return fail(errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail(errno);
    }
    // Makes the rename itself durable. The new file is already in place, so a directory that
    // cannot be synced (some file systems refuse) does not make the write a failure.
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

// Renames a damaged file to "<path>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3", ... when that
// is taken). Returns the new name, or empty with `reason` set.
std::string setAside(const std::string& path, std::string& reason) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    for (int n = 2;; ++n) {
        std::error_code error;
        if (!fs::exists(fs::symlink_status(target, error))) {
            break;
        }
        target = base + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        reason = errnoText(errno);
        return {};
    }
    return target;
}

} // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = [] {
        auto* created = new UserDefault();
        created->reload();
        return created;
    }();
    return instance;
}

const UserDefault::Stored* UserDefault::find(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    const Stored* stored = find(key);
    if (!stored) {
        return defaultValue;
    }
    if (const bool* b = std::get_if<bool>(stored)) {
        return *b;
    }
    if (const int* i = std::get_if<int>(stored)) {
        return *i != 0;
    }
    if (const float* f = std::get_if<float>(stored)) {
        return *f != 0.0f;
    }
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    const Stored* stored = find(key);
    if (!stored) {
        return defaultValue;
    }
    if (const int* i = std::get_if<int>(stored)) {
        return *i;
    }
    if (const bool* b = std::get_if<bool>(stored)) {
        return *b ? 1 : 0;
    }
    if (const float* f = std::get_if<float>(stored)) {
        int converted = 0;
        return floatToInt(*f, converted) ? converted : defaultValue;
    }
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    const Stored* stored = find(key);
    if (!stored) {
        return defaultValue;
    }
    if (const float* f = std::get_if<float>(stored)) {
        return *f;
    }
    if (const int* i = std::get_if<int>(stored)) {
        return static_cast<float>(*i);
    }
    if (const bool* b = std::get_if<bool>(stored)) {
        return *b ? 1.0f : 0.0f;
    }
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key,
                                         const std::string& defaultValue) const {
    const Stored* stored = find(key);
    if (const std::string* s = stored ? std::get_if<std::string>(stored) : nullptr) {
        return *s;
    }
    return defaultValue;
}

void UserDefault::set(const std::string& key, Stored value) {
    const auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(key, std::move(value));
        dirty = true;
        return;
    }
    // Compared by bits, so that -0.0 replacing 0.0 still counts as a change.
    const bool same = it->second.index() == value.index() &&
                      (std::holds_alternative<float>(value)
                           ? std::memcmp(&std::get<float>(value), &std::get<float>(it->second),
                                         sizeof(float)) == 0
                           : it->second == value);
    if (!same) {
        it->second = std::move(value);
        dirty = true;
    }
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, value);
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, value);
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    if (values.erase(key) > 0) {
        dirty = true;
    }
}

bool UserDefault::loadFromString(std::string_view text) {
    values.clear();
    const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_object()) {
        return false;
    }
    std::size_t skipped = 0;
    for (const auto& [key, value] : document.items()) {
        switch (value.type()) {
        case Json::value_t::boolean:
            values.emplace(key, value.get<bool>());
            break;
        case Json::value_t::number_integer: {
            const auto number = value.get<std::int64_t>();
            if (number >= INT_MIN && number <= INT_MAX) {
                values.emplace(key, static_cast<int>(number));
            } else {
                values.emplace(key, static_cast<float>(number));
            }
            break;
        }
        case Json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(INT_MAX)) {
                values.emplace(key, static_cast<int>(number));
            } else {
                values.emplace(key, static_cast<float>(number));
            }
            break;
        }
        case Json::value_t::number_float: {
            const double number = value.get<double>();
            if (std::isfinite(number) && std::fabs(number) <= double(FLT_MAX)) {
                values.emplace(key, static_cast<float>(number));
            } else {
                ++skipped;
            }
            break;
        }
        case Json::value_t::string:
            values.emplace(key, value.get<std::string>());
            break;
        default:
            ++skipped;
            break;
        }
    }
    if (skipped > 0) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "UserDefault: skipped %zu settings of a type the store does not keep", skipped);
    }
    return true;
}

std::string UserDefault::toString() const {
    Json document = Json::object();
    for (const auto& [key, value] : values) {
        std::visit(
            [&, &key = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, float>) {
                    // A double holds every float exactly, and the JSON writer prints doubles so
                    // they parse back to the same bits.
                    document[key] = static_cast<double>(v);
                } else {
                    document[key] = v;
                }
            },
            value);
    }
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void UserDefault::reload() {
    values.clear();
    dirty = false;
    setAsidePending = false;
    fileUnreadable = false;
    writeFailureReported = false;
    const std::string directory = FileUtils::getInstance()->getDataDirectory();
    filePath = directory.empty() ? std::string() : directory + "/" + kFileName;
    if (filePath.empty()) {
        return;
    }
    removeStaleTemporaries(directory);
    std::string bytes;
    const int readError = fileReader ? fileReader(filePath, bytes) : readFile(filePath, bytes);
    if (readError == ENOENT || readError == ENOTDIR) {
        return; // a fresh installation, or no directory to hold one
    }
    const char* damage = readError == kNotARegularFile ? "not a regular file"
                         : readError == kTooLarge      ? "too large"
                                                       : "damaged";
    if (readError != 0 && readError != kNotARegularFile && readError != kTooLarge) {
        // Not damaged, only out of reach: the player's values are still in it.
        fileUnreadable = true;
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "UserDefault: cannot read settings \"%s\" (%s); using defaults and leaving the "
                 "file as it is",
                 filePath.c_str(), errnoText(readError).c_str());
        return;
    }
    if (readError == 0 && loadFromString(bytes)) {
        return;
    }
    values.clear();
    std::string reason;
    const std::string aside = setAside(filePath, reason);
    if (aside.empty()) {
        // Keep it where it is until it can be moved; flush will try again before writing.
        setAsidePending = true;
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "UserDefault: settings \"%s\" %s, cannot be set aside (%s); using defaults",
                 filePath.c_str(), damage, reason.c_str());
    } else {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "UserDefault: settings \"%s\" %s, set aside as \"%s\"; using defaults",
                 filePath.c_str(), damage, aside.c_str());
    }
}

void UserDefault::reportWriteFailure(const char* what, const std::string& reason) {
    if (writeFailureReported) {
        return;
    }
    writeFailureReported = true;
    logPrint(LogPriority::Warn, kEngineLogTag,
             "UserDefault: cannot %s \"%s\" (%s); settings are kept in memory", what,
             filePath.c_str(), reason.c_str());
}

void UserDefault::flush() {
    if (!dirty) {
        return;
    }
    if (filePath.empty()) {
        reportWriteFailure("write", "no data directory");
        return;
    }
    if (fileUnreadable) {
        reportWriteFailure("write", "it could not be read, so it is left as it is");
        return;
    }
    std::string reason;
    if (setAsidePending) {
        std::error_code error;
        const bool stillThere = fs::exists(fs::symlink_status(filePath, error));
        if (stillThere && setAside(filePath, reason).empty()) {
            reportWriteFailure("set aside", reason);
            return;
        }
        setAsidePending = false;
    }
    if (!replaceFileAtomically(filePath, toString(), reason)) {
        reportWriteFailure("write", reason);
        return;
    }
    dirty = false;
    writeFailureReported = false;
}

} // namespace engine
