#pragma once
// Where an installed klondike finds what it reads. `cmake --install` puts the program in
// <prefix>/bin and its data files and Java side in <prefix>/share/klondike; the program finds that
// folder from its own path, so an installed copy never reads the build tree it came from. A
// program run from the build tree has no such folder and reads the build's own files.

#include <filesystem>

namespace desktop {

class InstallLayout {
public:
    // The share folder of the program at `executable`, or empty when it is not installed (the
    // folder and its resources/ are missing).
    static std::filesystem::path shareDirectoryFor(const std::filesystem::path& executable);
    // The same for the running program.
    static std::filesystem::path shareDirectory();

    // An installed program reads its data files from the share folder only: the build tree's
    // folder is dropped from the search paths; $KLONDIKE_RESOURCE_DIR, when set, still comes first.
    static void useInstalledData();
};

} // namespace desktop
