/*
 * Opens fonts by file and pixel size and hands out borrowed pointers that stay valid until
 * destroyInstance. Failures are cached as null faces, while the file's bytes are shared between
 * sizes through weak references.
 */
#include "engine/render/FontCache.h"

#include "engine/base/Log.h"
#include "engine/render/FontBackend.h"
#include "engine/render/FontFace.h"
#include "engine/storage/FileUtils.h"

namespace engine {
namespace {

FontCache*& instance() {
    static FontCache* cache = nullptr;
    return cache;
}

} // namespace

FontCache* FontCache::getInstance() {
    if (!instance()) {
        instance() = new FontCache();
    }
    return instance();
}

void FontCache::destroyInstance() {
    delete instance();
    instance() = nullptr;
}

FontCache::~FontCache() = default;

FontFace* FontCache::getFont(const std::string& fontFile, int pixelSize) {
    auto key = std::make_pair(fontFile, pixelSize);
    if (auto it = fonts.find(key); it != fonts.end()) {
        return it->second.get();
    }
    // The slot is created empty before any check, so each failure below is remembered and the same
    // request later returns null without trying or logging again.
    std::unique_ptr<FontFace>& slot = fonts[key];
    FontBackend* backend = FontBackend::get();
    if (!backend) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "FontCache: cannot open \"%s\" (no font back end installed)", fontFile.c_str());
        return nullptr;
    }
    // A bad size is turned away before unusableFiles is touched, so it does not use up the file's
    // one report.
    if (pixelSize <= 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "FontCache: cannot open \"%s\" at size %d",
                 fontFile.c_str(), pixelSize);
        return nullptr;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fontFile);
    // Labels ask for one file at several sizes: an unusable file is reported once, not per size.
    const bool firstReport = unusableFiles.insert(fontFile).second;
    if (path.empty()) {
        if (firstReport) {
            logPrint(LogPriority::Warn, kEngineLogTag, "FontCache: cannot find \"%s\"",
                     fontFile.c_str());
        }
        return nullptr;
    }
    // The weak entry yields bytes only while something else still owns them; otherwise the file is
    // read again.
    FontBackend::FontBytes bytes = fileBytes[path].lock();
    if (!bytes) {
        auto read = std::make_shared<const std::vector<std::uint8_t>>(files->getDataFromFile(path));
        if (!read->empty()) {
            bytes = std::move(read);
            fileBytes[path] = bytes;
        }
    }
    if (bytes) {
        slot = backend->open(bytes, pixelSize);
    }
    if (!slot) {
        if (firstReport) {
            logPrint(LogPriority::Warn, kEngineLogTag, "FontCache: \"%s\" is not a font",
                     fontFile.c_str());
        }
    } else {
        // Opening at one size clears the mark, so a later failure at another size is logged.
        unusableFiles.erase(fontFile);
    }
    return slot.get();
}

} // namespace engine
