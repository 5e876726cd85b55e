#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Finds and reads the data files the code names, and knows where the player's data lives.
//
// A file name is looked up under the search paths, in order: $KLONDIKE_RESOURCE_DIR when set
// (read when the instance is created), the build's resource directory, then the paths the
// program adds. Under each search path the resolution sub-folders come first, in their order
// (the pictures made for the screen's size, such as a half-size set in "sd"), then the path
// itself, so a file missing from the chosen set is still found in the shared files (fonts,
// sounds, texts). Names come from code and from data files, so a name that could reach outside
// the search paths (one with a ".." component, or an absolute path that is not under one of
// them) is refused with one log line and never looked up.
//
// Main thread only: nothing here is locked.
class FileUtils {
public:
    static FileUtils* getInstance(); // owned by the class; lives until destroyInstance
    // Forgets added paths and the chosen data directory; the next getInstance reads the
    // environment again. For tests.
    static void destroyInstance();

    // Absolute, normalised, without duplicates.
    const std::vector<std::string>& getSearchPaths() const { return searchPaths; }
    void addSearchPath(const std::string& path);
    // Replaces every search path, in this order.
    void setSearchPaths(const std::vector<std::string>& paths);

    // The sub-folders tried under every search path before the path itself, in this order; none
    // by default. Relative names only: an empty one, an absolute one or one with a ".." component
    // is left out with one log line.
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resolutionsOrder; }
    // Whether a full path (as `fullPathForFilename` gives it) lies in a resolution sub-folder of
    // a search path, that is, in the set chosen for the screen rather than among the shared files.
    bool isInResolutionDirectory(const std::string& fullPath) const;

    // The path of the first regular file of that name under the search paths; empty when there
    // is none or the name is refused.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    // The whole file; empty (and one log line) when it cannot be found or read.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& filename) const;

    // Where the player's data is kept: the directory set by the program, else
    // $XDG_DATA_HOME/klondike (when that is absolute), else ~/.local/share/klondike. Empty only
    // when no home directory is known. The directory may not exist yet; writers create it.
    std::string getDataDirectory() const;
    // An empty directory restores the default.
    void setDataDirectory(const std::string& directory) { dataDirectory = directory; }

private:
    enum class Lookup { Found, NotFound, Refused };

    FileUtils();
    Lookup resolve(const std::string& filename, std::string& fullPath) const;
    bool readWhole(const std::string& filename, std::string& bytes) const;

    std::vector<std::string> searchPaths;
    std::vector<std::string> resolutionsOrder; // relative, normalised, no trailing separator
    std::string dataDirectory;
};

} // namespace engine
