#pragma once

// A settings store of its own for one test: a fresh data directory, removed afterwards.

#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "tests/support/ScratchDirectory.h"

#include <string>

namespace store_testing {

// Points the engine's data directory at a new scratch folder and starts the store empty, as on
// a fresh installation. The folder goes when the object does.
class ScratchStore {
public:
    ScratchStore() {
        engine::FileUtils::getInstance()->setDataDirectory(directory.path());
        engine::UserDefault::getInstance()->reload();
    }
    ~ScratchStore() { engine::FileUtils::getInstance()->setDataDirectory({}); }
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    const std::string& path() const { return directory.path(); }
    // Drops what is in memory and reads the flushed file again, as a new process would.
    void restart() const { engine::UserDefault::getInstance()->reload(); }

private:
    test_support::ScratchDirectory directory;
};

} // namespace store_testing
