/*
 * Loads pictures by file name and keeps one texture for each resolved path, with a reference of
 * its own on each until a remove method gives it back. A picture can be decoded ahead: prefetch
 * starts a worker for each new path and files its future, and addImage later collects the image
 * and makes the texture on the caller's thread. Workers touch neither map, only their path and the
 * codec. The maps have no lock, so calls to the cache belong on one thread.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

#include <cmath>
#include <cstdio>
#include <system_error>

namespace engine {
namespace {

// Hands out the pointer itself by reference, so that getInstance can fill it and destroyInstance
// can null it.
TextureCache*& instance() {
    static TextureCache* cache = nullptr;
    return cache;
}

// The path is resolved already, so nothing shared is read but the codec.
Image readAndDecode(const std::string& path, ImageCodec* codec) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::uint8_t buffer[16384];
        std::size_t count = 0;
        // A read of zero ends the loop both at the end of the file and on an error. A file of
        // 40000 bytes arrives as 16384, 16384 and 7232.
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + count);
        }
        // Asked before fclose, after which the stream may not be used. A file read only in part is
        // dropped, not decoded cut short.
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) {
            return {};
        }
    }
    Image image;
    if (bytes.empty() || !codec->decode(bytes, image)) {
        return {};
    }
    return image;
}

// A worker's whole life: one file.
Image decodeFile(const std::string& path, ImageCodec* codec) {
    Image image = readAndDecode(path, codec);
    // Has to run on the worker itself, after its decode: the state belongs to the calling thread.
    codec->releaseThreadState();
    return image;
}

} // namespace

TextureCache* TextureCache::getInstance() {
    if (!instance()) {
        instance() = new TextureCache();
    }
    return instance();
}

void TextureCache::destroyInstance() {
    delete instance();
    // Nulled so that the next getInstance builds a fresh cache and does not return the deleted
    // one.
    instance() = nullptr;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

void TextureCache::setContentScaleFactor(float scale) {
    // NaN compares false with everything, so the test against zero alone would let it through.
    if (!std::isfinite(scale) || scale <= 0) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "TextureCache: refusing the content scale factor %g", static_cast<double>(scale));
        return;
    }
    contentScaleFactor = scale;
}

float TextureCache::contentScaleForPath(const std::string& fullPath) const {
    return FileUtils::getInstance()->isInResolutionDirectory(fullPath) ? contentScaleFactor : 1.0f;
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filename);
    if (path.empty()) {
        logPrint(LogPriority::Warn, kEngineLogTag, "TextureCache: cannot find \"%s\"",
                 filename.c_str());
        return nullptr;
    }
    // The key is the resolved path, so two names that lead to the same file share one texture. The
    // pointer returned is borrowed from the cache; a caller that keeps it needs a reference of its
    // own.
    if (auto it = textures.find(path); it != textures.end()) {
        return it->second;
    }
    if (auto pending = prefetched.find(path); pending != prefetched.end()) {
        // Waits here if the worker is still decoding. A future gives its result only once, so the
        // entry goes straight after.
        Image image = pending->second.get();
        prefetched.erase(pending);
        if (!image.empty()) {
            return keep(path, Texture2D::createWithImage(std::move(image), path,
                                                         contentScaleForPath(path)));
        }
        // Decoded again below, so that the failure is reported as for any other file.
    }
    // An unreadable file is reported by FileUtils; an empty one is not a picture.
    const std::vector<std::uint8_t> bytes = files->getDataFromFile(path);
    if (bytes.empty() && !files->isFileExist(path)) {
        return nullptr;
    }
    Image image;
    ImageCodec* codec = ImageCodec::get();
    if (!codec || !codec->decode(bytes, image)) {
        logPrint(LogPriority::Warn, kEngineLogTag, "TextureCache: cannot decode \"%s\"%s",
                 filename.c_str(), codec ? "" : " (no image codec installed)");
        return nullptr;
    }
    return keep(path,
                Texture2D::createWithImage(std::move(image), path, contentScaleForPath(path)));
}

// The path must not be in the map yet, as addImage has checked: overwriting an entry would lose
// the reference held on the old texture.
Texture2D* TextureCache::keep(const std::string& path, Texture2D* texture) {
    if (!texture) {
        return nullptr;
    }
    texture->retain();
    textures[path] = texture;
    return texture;
}

void TextureCache::prefetch(const std::vector<std::string>& filenames) {
    ImageCodec* codec = ImageCodec::get();
    if (!codec) {
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& filename : filenames) {
        const std::string path = files->fullPathForFilename(filename);
        // Skips names that cannot be resolved and files cached or under way, so a name listed
        // twice starts one worker.
        if (path.empty() || textures.count(path) || prefetched.count(path)) {
            continue;
        }
        try {
            // The async policy forces a thread; the default one could put the decode off until
            // get. The worker has its own copy of the path but a bare pointer to the codec, which
            // must outlive it.
            prefetched.emplace(path, std::async(std::launch::async, decodeFile, path, codec));
        } catch (const std::system_error&) {
            return; // no thread to spare: addImage decodes them as ever
        }
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    // A picture still in prefetched is not found here; only addImage turns it into a texture. An
    // unresolved name gives an empty path, which is never a key.
    auto it = textures.find(path);
    return it == textures.end() ? nullptr : it->second;
}

// Searches by value, as the map is ordered by path. A texture that is not in the cache is left
// alone, with no reference released.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures.begin(); it != textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& filename) {
    auto it = textures.find(FileUtils::getInstance()->fullPathForFilename(filename));
    if (it != textures.end()) {
        it->second->release();
        textures.erase(it);
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture. At 2 or
        // more it stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    prefetched.clear(); // waits for decodes under way
    for (auto& [path, texture] : textures) {
        texture->release();
    }
    textures.clear();
}

} // namespace engine
