#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The player's settings: a map from text keys to bool, int, float and string values, kept as
// "settings.json" (one JSON object of key to value) in FileUtils' data directory.
//
// A value set is read back at once; `flush` makes it survive the process. The file is replaced
// atomically (temporary file in the same directory, fsync, rename, fsync of the directory), so
// a crash or a full disk leaves either the old file or the new one, never a mix. Floats are
// written so that they read back bit for bit.
//
// Bad data never costs the player more than it must: a damaged file is renamed aside
// ("settings.json.damaged-<date>-<time>") and the store starts from defaults. A file that cannot
// be read (permissions, an I/O error) is not damaged: it stays where it is, the store runs on
// defaults in memory, and no flush of that run writes over it (one log line at the read, one at
// the first flush). A failing write keeps every value in memory, leaves the last good file as it
// was, and is logged once until a write succeeds again.
//
// Reading a value of another type than it was stored with: bool, int and float convert into
// each other (a float into an int only when it fits, truncated); a string read as anything
// else, or anything else read as a string, gives the default.
//
// Main thread only: nothing here is locked.
class UserDefault {
public:
    static UserDefault* getInstance(); // owned by the class, never destroyed

    // Without a default: false, 0, 0.0 or "" when the key is absent.
    bool getBoolForKey(const std::string& key) const { return getBoolForKey(key, false); }
    bool getBoolForKey(const std::string& key, bool defaultValue) const;
    int getIntegerForKey(const std::string& key) const { return getIntegerForKey(key, 0); }
    int getIntegerForKey(const std::string& key, int defaultValue) const;
    float getFloatForKey(const std::string& key) const { return getFloatForKey(key, 0.0f); }
    float getFloatForKey(const std::string& key, float defaultValue) const;
    std::string getStringForKey(const std::string& key) const { return getStringForKey(key, {}); }
    std::string getStringForKey(const std::string& key, const std::string& defaultValue) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    // A float that is not finite lives for this run only: JSON has no such numbers.
    void setFloatForKey(const std::string& key, float value);
    // Bytes that are not UTF-8 are stored as U+FFFD.
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the file when something changed since the last good write.
    void flush();
    // Drops every value, unflushed ones included, and reads the file in the current data
    // directory again. The instance reads it once when created; tests and a changed data
    // directory call this.
    void reload();

    // Replaces every value by those of a settings text; false (and no values) when the text is
    // not a JSON object. Entries of other types (null, arrays, objects, numbers that no float
    // holds) are skipped with one log line.
    bool loadFromString(std::string_view text);
    // The text `flush` writes.
    std::string toString() const;
    // Where the values are flushed; empty when there is no data directory.
    const std::string& getFilePath() const { return filePath; }

    // Reads the whole file at `path` into `bytes`: 0, or the errno value of the failure (ENOENT
    // when there is no file).
    using FileReader = std::function<int(const std::string& path, std::string& bytes)>;
    // Replaces how `reload` reads the file, so that tests can make the read fail; an empty
    // function restores the system's read.
    void setFileReader(FileReader reader) { fileReader = std::move(reader); }

private:
    using Stored = std::variant<bool, int, float, std::string>;

    UserDefault() = default;
    void set(const std::string& key, Stored value);
    const Stored* find(const std::string& key) const;
    void reportWriteFailure(const char* what, const std::string& reason);

    std::map<std::string, Stored, std::less<>> values;
    std::string filePath;
    bool dirty = false;
    // A damaged file that could not be renamed aside: it must not be overwritten until it is.
    bool setAsidePending = false;
    // The file is there but could not be read: this run keeps off it.
    bool fileUnreadable = false;
    bool writeFailureReported = false;
    FileReader fileReader;
};

} // namespace engine
