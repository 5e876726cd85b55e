/*
 * Locates the installed data folder from the executable's own path and makes it the engine's
 * search path; an empty path means "not installed" and leaves the search paths as they were.
 */
#include "desktop/InstallLayout.h"

#include "engine/storage/FileUtils.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#ifndef KLONDIKE_SHARE_FROM_BIN
#define KLONDIKE_SHARE_FROM_BIN "../share/klondike"
#endif

namespace desktop {

std::filesystem::path InstallLayout::shareDirectoryFor(const std::filesystem::path& executable) {
    std::error_code error;
    // With the default suffix, /opt/k/bin/klondike gives /opt/k/share/klondike. Missing folders
    // are no error here, so the resources test decides.
    const std::filesystem::path share = std::filesystem::weakly_canonical(
        executable.parent_path() / KLONDIKE_SHARE_FROM_BIN, error);
    if (error || !std::filesystem::is_directory(share / "resources", error)) {
        return {};
    }
    return share;
}

std::filesystem::path InstallLayout::shareDirectory() {
    std::error_code error;
    // The kernel's link names the real binary, so starting through a symlink elsewhere still
    // works.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : shareDirectoryFor(self);
}

void InstallLayout::useInstalledData() {
    const std::filesystem::path share = shareDirectory();
    if (share.empty()) {
        return;
    }
    std::vector<std::string> paths;
    // A variable set to an empty string counts as unset.
    if (const char* fromEnvironment = std::getenv("KLONDIKE_RESOURCE_DIR");
        fromEnvironment && fromEnvironment[0] != '\0') {
        paths.emplace_back(fromEnvironment);
    }
    paths.push_back((share / "resources").string());
    engine::FileUtils::getInstance()->setSearchPaths(paths);
}

} // namespace desktop
