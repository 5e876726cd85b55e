// Feeds arbitrary bytes to the settings reader as if they were settings.json, and checks that
// whatever it accepts is written in a form it reads back to the same values.

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The store reads its file once when created; an empty scratch directory keeps the player's
// real settings out of it. Log lines for odd entries would drown the fuzzer's output.
bool prepare() {
    std::string directory =
        (std::filesystem::temp_directory_path() / "klondike-settings-fuzz-XXXXXX").string();
    if (::mkdtemp(directory.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    engine::FileUtils::getInstance()->setDataDirectory(directory);
    engine::setLogSink([](engine::LogPriority, std::string_view, std::string_view) {});
    engine::UserDefault::getInstance();
    std::filesystem::remove_all(directory);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = prepare();
    (void)prepared;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!store->loadFromString(text)) {
        return 0;
    }
    // Every getter on keys the game uses, whatever type they hold.
    for (const char* key : {"showtime", "bgnum", "alltime", "pause", "besttime0", ""}) {
        (void)store->getBoolForKey(key, true);
        (void)store->getIntegerForKey(key, 999);
        (void)store->getFloatForKey(key, 5999.0f);
        (void)store->getStringForKey(key, "default");
    }
    const std::string written = store->toString();
    if (!store->loadFromString(written) || store->toString() != written) {
        std::fprintf(stderr, "settings do not read back as written:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
