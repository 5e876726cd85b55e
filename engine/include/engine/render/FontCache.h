#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class FontFace;

// The open fonts, one per (file name, pixel size), opened on first use through the installed
// FontBackend and kept until the cache is destroyed (which installing a back end does). A file
// is read once: its faces at every size share its bytes (a Japanese face is megabytes). A font
// that cannot be opened is remembered as such, so it is reported once, not at every label.
// Main thread only.
class FontCache {
public:
    static FontCache* getInstance();
    static void destroyInstance();

    // The font, or null (reported once per file and size) when the file is missing, is not a
    // font, or no back end is installed. Owned by the cache; callers look it up again rather
    // than keep it.
    FontFace* getFont(const std::string& fontFile, int pixelSize);
    std::size_t getFontCount() const { return fonts.size(); }

private:
    FontCache() = default;
    ~FontCache();

    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> fonts; // null: unusable
    std::set<std::string> unusableFiles; // files already reported missing or not a font
    // Full path -> the file's bytes, while a face holds them.
    std::map<std::string, std::weak_ptr<const std::vector<std::uint8_t>>> fileBytes;
};

} // namespace engine
