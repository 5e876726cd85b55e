#pragma once

#include <string>

namespace desktop {

// Keeps a second program off a data directory in use: two programs on one settings store would
// each write their own statistics over the other's. The lock is an flock on "klondike.lock" in
// the directory, so the system drops it on every way out, a killed process included; the file
// itself stays and holds the pid of the last holder, for the message.
class DataDirectoryLock {
public:
    enum class Result {
        Held,      // this program has the directory
        InUse,     // another program has it; `holder` is its pid when known, else 0
        Unlockable // no lock could be made (read-only, no directory): the run goes on without
    };

    DataDirectoryLock() = default;
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    // Takes the lock of `directory`, making the directory when it is missing; `reason` says why
    // when the answer is not Held.
    Result acquire(const std::string& directory, std::string& reason);
    void release();

    int holder = 0;

    static constexpr const char* kFileName = "klondike.lock";

private:
    int fd = -1;
};

} // namespace desktop
