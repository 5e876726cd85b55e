#pragma once

// A settings store of its own for one test: a fresh data directory, removed afterwards.

#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace store_testing {

// Points the engine's data directory at a new temporary folder and starts the store empty, as
// on a fresh installation. The folder goes when the object does.
class ScratchStore {
public:
    ScratchStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "klondike-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch data directory";
        }
        root = pattern;
        engine::FileUtils::getInstance()->setDataDirectory(root);
        engine::UserDefault::getInstance()->reload();
    }
    ~ScratchStore() {
        engine::FileUtils::getInstance()->setDataDirectory({});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    const std::string& path() const { return root; }
    // Drops what is in memory and reads the flushed file again, as a new process would.
    void restart() const { engine::UserDefault::getInstance()->reload(); }

private:
    std::string root;
};

} // namespace store_testing
