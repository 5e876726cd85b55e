/*
 * Turns file names into full paths within a list of search directories, reads whole files from
 * there, and works out where the user's data belongs. Lookups by name go through `resolve`, which
 * tells a missing file from a refused name; its callers decide what to log and return an empty
 * result for both. The search paths and resolution folders are normalised when they are set, and
 * the later comparisons of plain text depend on that.
 */
#include "engine/storage/FileUtils.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

#ifndef KLONDIKE_DEFAULT_RESOURCE_DIR
#define KLONDIKE_DEFAULT_RESOURCE_DIR ""
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

// A function-local static is built on first use, so getInstance works even while other static
// objects are still being initialised.
std::unique_ptr<FileUtils>& instanceSlot() {
    static std::unique_ptr<FileUtils> instance;
    return instance;
}

// Absolute and lexically normal, without a trailing separator (except for "/" itself).
std::string normalisedDirectory(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    // The current directory may be unreadable; the path is then kept as given instead of throwing.
    if (error) {
        absolute = fs::path(path);
    }
    std::string text = absolute.lexically_normal().string();
    // lexically_normal keeps a final separator: with "/opt" as current directory, "data/../res/"
    // becomes "/opt/res/" and is cut to "/opt/res".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Looks at whole components, so "a/../b" and ".." match but "a..b" does not. After the last
// component `start` is size + 1, which ends the loop before substr could throw.
bool hasParentComponent(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Compares text, so both sides must already be normalised. The separator test keeps "/data2/x"
// from counting as under "/data", and a directory is not under itself.
bool isUnder(const std::string& path, const std::string& directory) {
    if (directory == "/") {
        return true;
    }
    return path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
           path[directory.size()] == '/';
}

// With the error_code overload, a path that cannot be examined counts as no file instead of
// throwing.
bool isRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and only `found` tells. `pw_dir`
    // points into `buffer`, so it is returned as a string copy.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return {};
}

} // namespace

FileUtils* FileUtils::getInstance() {
    std::unique_ptr<FileUtils>& instance = instanceSlot();
    if (!instance) {
        instance.reset(new FileUtils());
    }
    return instance.get();
}

// Pointers from getInstance dangle after this. The next getInstance builds a new object, without
// the paths set on the old one.
void FileUtils::destroyInstance() {
    instanceSlot().reset();
}

FileUtils::FileUtils() {
    if (const char* fromEnvironment = std::getenv("KLONDIKE_RESOURCE_DIR");
        fromEnvironment && fromEnvironment[0] != '\0') {
        // Added first, so `resolve` tries it before the built-in directory.
        addSearchPath(fromEnvironment);
    }
    addSearchPath(KLONDIKE_DEFAULT_RESOURCE_DIR);
}

void FileUtils::addSearchPath(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // Normalised before the comparison, so "/opt/res/" and "/opt/res" count as one entry, which
    // keeps its earliest place in the order.
    std::string normal = normalisedDirectory(path);
    if (std::find(searchPaths.begin(), searchPaths.end(), normal) == searchPaths.end()) {
        searchPaths.push_back(std::move(normal));
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths.clear();
    for (const std::string& path : paths) {
        addSearchPath(path);
    }
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    resolutionsOrder.clear();
    for (const std::string& folder : order) {
        std::string normal = fs::path(folder).lexically_normal().string();
        while (!normal.empty() && normal.back() == '/') {
            normal.pop_back();
        }
        // `resolve` joins these folders to a search path, so they must stay below it. The check
        // runs on the normal form: "a/../hd" is taken as "hd", while "a/.." becomes "." and is
        // ignored.
        if (normal.empty() || normal == "." || normal.front() == '/' ||
            hasParentComponent(normal)) {
            logPrint(LogPriority::Warn, kEngineLogTag,
                     "FileUtils: ignoring the resolution folder \"%s\": it must be a relative "
                     "sub-folder",
                     folder.c_str());
            continue;
        }
        if (std::find(resolutionsOrder.begin(), resolutionsOrder.end(), normal) ==
            resolutionsOrder.end()) {
            resolutionsOrder.push_back(std::move(normal));
        }
    }
}

// Works on the text alone, without asking whether the file exists.
bool FileUtils::isInResolutionDirectory(const std::string& fullPath) const {
    const std::string normal = fs::path(fullPath).lexically_normal().string();
    for (const std::string& directory : searchPaths) {
        for (const std::string& folder : resolutionsOrder) {
            const std::string sub = directory == "/" ? "/" + folder : directory + "/" + folder;
            if (isUnder(normal, sub)) {
                return true;
            }
        }
    }
    return false;
}

FileUtils::Lookup FileUtils::resolve(const std::string& filename, std::string& fullPath) const {
    // Cleared first, so that a non-empty `fullPath` means Found; isFileExist depends on this.
    fullPath.clear();
    if (filename.empty()) {
        return Lookup::NotFound;
    }
    // Tested on the raw name, since normalising would fold the ".." away. Even "a/../b", which
    // stays inside, is refused.
    if (hasParentComponent(filename)) {
        return Lookup::Refused;
    }
    if (filename.front() == '/') {
        // An absolute path is fine when it names a file inside the search paths (a path this
        // class handed out, say).
        const std::string normal = fs::path(filename).lexically_normal().string();
        const bool inside =
            std::any_of(searchPaths.begin(), searchPaths.end(),
                        [&](const std::string& dir) { return isUnder(normal, dir); });
        if (!inside) {
            return Lookup::Refused;
        }
        if (!isRegularFile(normal)) {
            return Lookup::NotFound;
        }
        fullPath = normal;
        return Lookup::Found;
    }
    // With paths /a and /b and folders hd and sd, the order is /a/hd, /a/sd, /a, then the same
    // under /b. A plain file in /a therefore wins over an hd one in /b.
    for (const std::string& directory : searchPaths) {
        const std::string base = directory == "/" ? "/" : directory + "/";
        for (const std::string& folder : resolutionsOrder) {
            std::string candidate = base + folder + "/" + filename;
            if (isRegularFile(candidate)) {
                fullPath = std::move(candidate);
                return Lookup::Found;
            }
        }
        std::string candidate = base + filename;
        if (isRegularFile(candidate)) {
            fullPath = std::move(candidate);
            return Lookup::Found;
        }
    }
    return Lookup::NotFound;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::string fullPath;
    // A missing file is not logged, so isFileExist can probe for optional files quietly.
    if (resolve(filename, fullPath) == Lookup::Refused) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "FileUtils: refusing \"%s\": it reaches outside the search paths",
                 filename.c_str());
    }
    return fullPath;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

// False leaves `bytes` empty; an empty file gives true with empty `bytes`.
bool FileUtils::readWhole(const std::string& filename, std::string& bytes) const {
    bytes.clear();
    std::string fullPath;
    switch (resolve(filename, fullPath)) {
    case Lookup::Refused:
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "FileUtils: refusing \"%s\": it reaches outside the search paths",
                 filename.c_str());
        return false;
    case Lookup::NotFound:
        logPrint(LogPriority::Warn, kEngineLogTag, "FileUtils: cannot read \"%s\"",
                 filename.c_str());
        return false;
    case Lookup::Found:
        break;
    }
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    bool ok = file != nullptr;
    if (ok) {
        char buffer[16384];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.append(buffer, count);
        }
        // fread returns 0 both at the end and on an error, so the stream is asked which it was,
        // before fclose ends its life.
        ok = std::ferror(file) == 0;
        std::fclose(file);
    }
    if (!ok) {
        // Drops what was read before the error, so no caller gets half a file.
        bytes.clear();
        logPrint(LogPriority::Warn, kEngineLogTag, "FileUtils: cannot read \"%s\"",
                 filename.c_str());
    }
    return ok;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string bytes;
    // The result is not passed on: a failed read and an empty file both give an empty string here.
    readWhole(filename, bytes);
    return bytes;
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string bytes;
    readWhole(filename, bytes);
    return {bytes.begin(), bytes.end()};
}

std::string FileUtils::getDataDirectory() const {
    // A directory set on the object wins over the environment and is returned as it is, with
    // nothing appended.
    if (!dataDirectory.empty()) {
        return dataDirectory;
    }
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::string(xdg) + "/klondike";
    }
    const std::string home = homeDirectory();
    // Empty tells the caller there is no place for data; UserDefault then keeps its settings in
    // memory only.
    if (home.empty()) {
        return {};
    }
    return home + "/.local/share/klondike";
}

} // namespace engine
