#include "engine/storage/UserDefault.h"

#include "engine/base/Value.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::FileUtils;
using engine::UserDefault;
using engine::Value;
using test_support::LogCapture;
using test_support::readBytes;
using test_support::ScratchDirectory;

// Each test gets its own data directory (not yet created) and a store read from it.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { useDataDirectory(scratch / "data"); }
    void TearDown() override {
        store()->setFileReader({});
        FileUtils::getInstance()->setDataDirectory({});
    }

    void useDataDirectory(const std::string& directory) {
        FileUtils::getInstance()->setDataDirectory(directory);
        store()->reload();
    }
    static UserDefault* store() { return UserDefault::getInstance(); }
    std::string settingsPath() const { return scratch / "data/settings.json"; }

    ScratchDirectory scratch;
};

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(UserDefaultTest, ValuesReadBackAtOnceAndAfterFlushAndReload) {
    store()->setBoolForKey("draw3", true);
    store()->setIntegerForKey("bgnum", 3);
    store()->setFloatForKey("alltime", 123.5f);
    store()->setStringForKey("pause", "{\"history\":[1,2]}");
    store()->setIntegerForKey("gone", 1);
    store()->deleteValueForKey("gone");

    EXPECT_TRUE(store()->getBoolForKey("draw3"));
    EXPECT_EQ(store()->getIntegerForKey("bgnum", 1), 3);
    EXPECT_EQ(store()->getIntegerForKey("gone", 42), 42);

    store()->flush();
    // Written after the flush, so the reload below loses it.
    store()->setBoolForKey("menu_up", true);
    store()->reload();

    EXPECT_TRUE(store()->getBoolForKey("draw3", false));
    EXPECT_EQ(store()->getIntegerForKey("bgnum", 1), 3);
    EXPECT_EQ(store()->getFloatForKey("alltime"), 123.5f);
    EXPECT_EQ(store()->getStringForKey("pause"), "{\"history\":[1,2]}");
    EXPECT_EQ(store()->getIntegerForKey("gone", 42), 42);
    EXPECT_FALSE(store()->getBoolForKey("menu_up"));

    // The file is one JSON object of key to value, each with its own JSON type.
    const auto document = nlohmann::json::parse(readBytes(settingsPath()));
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document.size(), 4u);
    EXPECT_TRUE(document["draw3"].is_boolean());
    EXPECT_TRUE(document["bgnum"].is_number_integer());
    EXPECT_TRUE(document["alltime"].is_number_float());
    EXPECT_TRUE(document["pause"].is_string());
    // Nothing but the settings is left in the directory.
    EXPECT_EQ(scratch.list("data"), std::vector<std::string>{"settings.json"});
}

TEST_F(UserDefaultTest, FloatsReadBackBitForBit) {
    const float values[] = {
        0.1f,
        1.0f / 3.0f,
        std::numeric_limits<float>::denorm_min(),
        1e-40f,
        FLT_MIN,
        FLT_MAX,
        -FLT_MAX,
        -0.0f,
        5999.0f,
        16777216.0f,
        std::nextafter(1.0f, 2.0f),
    };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        store()->setFloatForKey("f" + std::to_string(i), values[i]);
    }
    store()->flush();
    store()->reload();
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(bitsOf(store()->getFloatForKey("f" + std::to_string(i), 7.0f)),
                  bitsOf(values[i]));
    }
}

// Stores `value` with the setter of its type.
void storeValue(const std::string& key, const Value& value) {
    switch (value.getType()) {
    case Value::Type::Boolean:
        UserDefault::getInstance()->setBoolForKey(key, value.asBool());
        break;
    case Value::Type::Integer:
        UserDefault::getInstance()->setIntegerForKey(key, value.asInt());
        break;
    case Value::Type::Float:
        UserDefault::getInstance()->setFloatForKey(key, value.asFloat());
        break;
    case Value::Type::String:
        UserDefault::getInstance()->setStringForKey(key, value.asString());
        break;
    default:
        break; // Null: the key stays absent
    }
}

// Reads `key` with the getter of the default's type.
Value readLike(const std::string& key, const Value& fallback) {
    UserDefault* store = UserDefault::getInstance();
    switch (fallback.getType()) {
    case Value::Type::Boolean:
        return store->getBoolForKey(key, fallback.asBool());
    case Value::Type::Integer:
        return store->getIntegerForKey(key, fallback.asInt());
    case Value::Type::Float:
        return store->getFloatForKey(key, fallback.asFloat());
    default:
        return store->getStringForKey(key, fallback.asString());
    }
}

TEST_F(UserDefaultTest, ValuesOfAnotherTypeConvertOrGiveTheDefault) {
    struct Case {
        Value stored;
        Value fallback;
        Value expected;
    };
    const Case cases[] = {
        {Value(), true, true}, // absent
        {Value(), 999, 999},
        {Value(), 5999.0f, 5999.0f},
        {Value(), "none", "none"},
        {1, false, true},
        {0, true, false},
        {0.5f, false, true},
        {true, 0, 1},
        {2.9f, 0, 2},
        {-2.9f, 0, -2},
        {3e9f, 7, 7}, // no int holds it
        {7, 0.0f, 7.0f},
        {true, 0.0f, 1.0f},
        {"12", 5, 5},
        {"true", false, false},
        {"2.5", 1.5f, 1.5f},
        {3, "d", "d"},
        {false, "d", "d"},
    };
    int row = 0;
    for (const Case& c : cases) {
        const std::string key = "k" + std::to_string(row++);
        SCOPED_TRACE(key);
        storeValue(key, c.stored);
        EXPECT_EQ(readLike(key, c.fallback), c.expected);
        // The same after the value went through the file.
        store()->flush();
        store()->reload();
        EXPECT_EQ(readLike(key, c.fallback), c.expected);
    }
    // The getters without a default fall back to false, 0, 0.0 and "".
    EXPECT_FALSE(store()->getBoolForKey("absent"));
    EXPECT_EQ(store()->getIntegerForKey("absent"), 0);
    EXPECT_EQ(store()->getFloatForKey("absent"), 0.0f);
    EXPECT_EQ(store()->getStringForKey("absent"), "");
}

TEST_F(UserDefaultTest, LoaderKeepsWhatItHoldsAndSkipsTheRestWithOneLine) {
    scratch.write("data/settings.json", R"({
        "b": true, "neg": -4, "pos": 7, "f": 2.5, "whole": 5999.0, "s": "x",
        "big": 99999999999, "null": null, "array": [1], "object": {"a": 1}, "huge": 1e300
    })");
    LogCapture log;
    store()->reload();
    EXPECT_TRUE(store()->getBoolForKey("b"));
    EXPECT_EQ(store()->getIntegerForKey("neg"), -4);
    EXPECT_EQ(store()->getIntegerForKey("pos"), 7);
    EXPECT_EQ(store()->getFloatForKey("f"), 2.5f);
    EXPECT_EQ(store()->getFloatForKey("whole"), 5999.0f);
    EXPECT_EQ(store()->getIntegerForKey("whole"), 5999);
    EXPECT_EQ(store()->getStringForKey("s"), "x");
    EXPECT_EQ(store()->getIntegerForKey("big", -1), -1);
    EXPECT_EQ(store()->getFloatForKey("big"), 99999999999.0f);
    for (const char* key : {"null", "array", "object", "huge"}) {
        EXPECT_EQ(store()->getIntegerForKey(key, 11), 11) << key;
        EXPECT_EQ(store()->getStringForKey(key, "d"), "d") << key;
    }
    EXPECT_EQ(log.size(), 1u);
    // A file with some odd entries is not damaged: it stays where it is.
    EXPECT_EQ(scratch.list("data"), std::vector<std::string>{"settings.json"});
}

TEST_F(UserDefaultTest, DamagedFileIsSetAsideAndDefaultsAreRead) {
    const std::string damaged[] = {
        R"({"showtime": fal)",
        R"([1, 2])",
        R"("a string")",
        R"({"showtime": false}})",
        "",
        std::string("\0\xff\xfe garbage", 12),
        "{\"showtime\": false, \"s\": \"\xc3\x28\"}", // not UTF-8
    };
    int row = 0;
    for (const std::string& bytes : damaged) {
        const std::string folder = "case" + std::to_string(row++);
        SCOPED_TRACE(folder);
        scratch.write(folder + "/settings.json", bytes);
        LogCapture log;
        useDataDirectory(scratch / folder);

        EXPECT_TRUE(store()->getBoolForKey("showtime", true));
        EXPECT_EQ(log.size(), 1u);
        EXPECT_EQ(log.count("set aside"), 1);
        std::vector<std::string> names = scratch.list(folder);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("settings.json.damaged-", 0), 0u) << names[0];
        EXPECT_EQ(readBytes(scratch / (folder + "/" + names[0])), bytes);

        // The next write makes a fresh file and leaves the damaged one alone.
        store()->setBoolForKey("showtime", false);
        store()->flush();
        names = scratch.list(folder);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "settings.json");
        EXPECT_EQ(readBytes(scratch / (folder + "/" + names[1])), bytes);
    }
}

// Whatever stands at the settings path that is no settings file: reading it must neither block
// the start (a FIFO), nor run out of memory (an endless device), nor keep a file so large that
// every flush rewrites it. Each is set aside as damage is.
TEST_F(UserDefaultTest, FileThatIsNoSettingsFileIsSetAsideAndDefaultsAreRead) {
    // A valid file just past what the store reads.
    const std::string oversized =
        "{\"showtime\": false}" + std::string(4 * 1024 * 1024, ' ') + "\n";
    struct Case {
        const char* name;
        const char* logged;
    };
    for (const Case& c :
         {Case{"fifo", "not a regular file"}, Case{"endless-device", "not a regular file"},
          Case{"oversized", "too large"}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("case-") + c.name;
        const std::string file = scratch / (folder + "/settings.json");
        scratch.write(folder + "/keep", "");
        if (c.name == std::string("fifo")) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << std::strerror(errno);
        } else if (c.name == std::string("endless-device")) {
            ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0) << std::strerror(errno);
        } else {
            scratch.write(folder + "/settings.json", oversized);
        }
        LogCapture log;
        useDataDirectory(scratch / folder);

        EXPECT_TRUE(store()->getBoolForKey("showtime", true));
        EXPECT_EQ(log.size(), 1u);
        EXPECT_EQ(log.count(c.logged), 1);
        EXPECT_EQ(log.count("set aside as"), 1);
        std::vector<std::string> names = scratch.list(folder);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "keep");
        EXPECT_EQ(names[1].rfind("settings.json.damaged-", 0), 0u) << names[1];

        // The next flush writes a small, regular file of its own.
        store()->setBoolForKey("showtime", false);
        store()->flush();
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)));
        store()->reload();
        EXPECT_FALSE(store()->getBoolForKey("showtime", true));
    }
}

// A process killed between creating its temporary file and renaming it leaves the file behind;
// the next start clears them away and nothing else.
TEST_F(UserDefaultTest, TemporaryFilesOfInterruptedWritesAreRemovedAtStart) {
    scratch.write("data/settings.json", "{\"bgnum\": 3}");
    scratch.write("data/.settings.json.a1B2c3", "{\"bgnum\": 4, \"half");
    scratch.write("data/.settings.json.Zz9Yy8", "");
    scratch.write("data/.settings.json.kept", "not ours");
    scratch.write("data/settings.json.damaged-20260101-000000", "old damage");
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("bgnum"), 3);
    EXPECT_EQ(scratch.list("data"),
              (std::vector<std::string>{".settings.json.kept", "settings.json",
                                        "settings.json.damaged-20260101-000000"}));
}

// A flush is a temporary file, fsync and rename: a process killed anywhere in it leaves the
// settings file whole, old or new, and its temporary file is cleared at the next start. A child
// flushes versions as fast as it can; it is killed at spread-out moments, many times.
TEST_F(UserDefaultTest, AProcessKilledDuringAFlushLeavesTheOldOrTheNewFileNeverAMix) {
    // Each version's padding is long and made of its own letter, so a mix of two cannot pass.
    const auto padding = [](int version) {
        return std::string(64 * 1024, static_cast<char>('a' + version % 26));
    };
    std::mt19937 random(20261224);
    int killedWhileWriting = 0;
    int lastVersion = -1;
    constexpr int kKills = 60;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            store()->reload();
            int version = store()->getIntegerForKey("version", 0);
            bool told = false;
            for (;;) {
                ++version;
                store()->setIntegerForKey("version", version);
                store()->setStringForKey("padding", padding(version));
                store()->flush();
                if (!told) {
                    // The first flush is done: from now on a kill may land anywhere.
                    told = ::write(ready[1], "r", 1) == 1;
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // A spread of moments across several flushes; the timing only varies where it lands.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::vector<std::string> names = scratch.list("data");
        killedWhileWriting += names.size() > 1 ? 1 : 0;
        const nlohmann::json saved = nlohmann::json::parse(readBytes(settingsPath()), nullptr,
                                                           /*allow_exceptions=*/false);
        ASSERT_TRUE(saved.is_object()) << readBytes(settingsPath()).substr(0, 200);
        ASSERT_TRUE(saved.contains("version") && saved["version"].is_number_integer());
        const int version = saved["version"].get<int>();
        EXPECT_EQ(saved.value("padding", std::string()), padding(version));
        // Versions only ever go forward.
        EXPECT_GE(version, lastVersion);
        lastVersion = version;

        // The next start reads the last whole version and clears what the kill left.
        store()->reload();
        EXPECT_EQ(store()->getIntegerForKey("version"), version);
        EXPECT_EQ(scratch.list("data"), std::vector<std::string>{"settings.json"});
    }
    std::printf("killed %d times, %d of them with a write under way\n", kKills, killedWhileWriting);
}

TEST_F(UserDefaultTest, SecondDamagedFileInTheSameSecondGetsANameOfItsOwn) {
    scratch.write("data/settings.json", "first damage");
    store()->reload();
    scratch.write("data/settings.json", "second damage");
    store()->reload();
    const std::vector<std::string> names = scratch.list("data");
    ASSERT_EQ(names.size(), 2u);
    std::vector<std::string> contents = {readBytes(scratch / ("data/" + names[0])),
                                         readBytes(scratch / ("data/" + names[1]))};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(UserDefaultTest, UnreadableFileIsLeftAsItIsAndNeverWrittenOver) {
    const std::string saved = "{\"wincount0\": 50, \"bgnum\": 3}";
    struct Case {
        const char* name;
        int injectedError; // 0: no injection, the file is a directory
    };
    for (const Case& c : {Case{"permission", EACCES}, Case{"io", EIO}, Case{"directory", 0}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("case-") + c.name;
        const std::string file = scratch / (folder + "/settings.json");
        if (c.injectedError != 0) {
            scratch.write(folder + "/settings.json", saved);
            store()->setFileReader(
                [error = c.injectedError](const std::string&, std::string&) { return error; });
        } else {
            scratch.write(folder + "/settings.json/inside", saved);
        }
        LogCapture log;
        useDataDirectory(scratch / folder);
        EXPECT_EQ(log.size(), 1u);
        EXPECT_EQ(log.count("UserDefault: cannot read settings"), 1);
        EXPECT_EQ(store()->getIntegerForKey("wincount0"), 0);
        EXPECT_EQ(store()->getIntegerForKey("bgnum", 1), 1);

        // The run plays on in memory; no flush touches the file, and only the first says so.
        store()->setIntegerForKey("wincount0", 1);
        store()->flush();
        store()->setFloatForKey("alltime", 12.5f);
        store()->flush();
        EXPECT_EQ(store()->getIntegerForKey("wincount0"), 1);
        EXPECT_EQ(log.size(), 2u);
        EXPECT_EQ(log.count("UserDefault: cannot write"), 1);
        EXPECT_EQ(scratch.list(folder), std::vector<std::string>{"settings.json"});
        if (c.injectedError != 0) {
            EXPECT_EQ(readBytes(file), saved);
            // Once it can be read again, the player's values are all there.
            store()->setFileReader({});
            store()->reload();
            EXPECT_EQ(store()->getIntegerForKey("wincount0"), 50);
            EXPECT_EQ(store()->getIntegerForKey("bgnum", 1), 3);
        } else {
            EXPECT_EQ(scratch.list(folder + "/settings.json"), std::vector<std::string>{"inside"});
            EXPECT_EQ(readBytes(file + "/inside"), saved);
        }
    }
}

// Files larger than a few bytes cannot be written while it lives: a full disk, for the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(UserDefaultTest, FailedWriteKeepsTheLastGoodFileAndTheValuesAndLogsOnce) {
    store()->setIntegerForKey("bgnum", 2);
    store()->setStringForKey("pause", "a game worth keeping");
    store()->flush();
    const std::string good = readBytes(settingsPath());
    ASSERT_GT(good.size(), 16u);

    LogCapture log;
    {
        FileSizeLimit full(16);
        store()->setIntegerForKey("bgnum", 4);
        store()->flush();
        store()->setFloatForKey("alltime", 60.0f);
        store()->flush();
    }
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.count("UserDefault: cannot write"), 1);
    EXPECT_EQ(readBytes(settingsPath()), good);
    EXPECT_EQ(scratch.list("data"), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(store()->getIntegerForKey("bgnum"), 4);
    EXPECT_EQ(store()->getFloatForKey("alltime"), 60.0f);

    // Once the disk has room again, the next flush writes what was kept.
    store()->flush();
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("bgnum"), 4);
    EXPECT_EQ(store()->getFloatForKey("alltime"), 60.0f);
    EXPECT_EQ(store()->getStringForKey("pause"), "a game worth keeping");
}

TEST_F(UserDefaultTest, DataDirectoryThatCannotBeMadeKeepsValuesInMemory) {
    scratch.write("plainfile", "not a directory");
    LogCapture log;
    useDataDirectory(scratch / "plainfile/klondike");
    store()->setBoolForKey("enablesound", false);
    store()->flush();
    store()->setIntegerForKey("deckpos", 1);
    store()->flush();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(store()->getBoolForKey("enablesound", true));
    EXPECT_EQ(store()->getIntegerForKey("deckpos"), 1);
    EXPECT_EQ(readBytes(scratch / "plainfile"), "not a directory");
}

TEST_F(UserDefaultTest, StringsThatAreNotUtf8AreStoredReplaced) {
    store()->setStringForKey("name", "ok \xff end");
    store()->setIntegerForKey("after", 5);
    store()->flush();
    store()->reload();
    EXPECT_EQ(store()->getStringForKey("name"), "ok \xef\xbf\xbd end");
    EXPECT_EQ(store()->getIntegerForKey("after"), 5);
}

} // namespace
