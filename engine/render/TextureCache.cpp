#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {
namespace {

TextureCache*& instance() {
    static TextureCache* cache = nullptr;
    return cache;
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
    instance() = nullptr;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filename);
    if (path.empty()) {
        logPrint(LogPriority::Warn, kEngineLogTag, "TextureCache: cannot find \"%s\"",
                 filename.c_str());
        return nullptr;
    }
    if (auto it = textures.find(path); it != textures.end()) {
        return it->second;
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
    Texture2D* texture = Texture2D::createWithImage(std::move(image), path);
    if (!texture) {
        return nullptr;
    }
    texture->retain();
    textures[path] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    auto it = textures.find(path);
    return it == textures.end() ? nullptr : it->second;
}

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
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [path, texture] : textures) {
        texture->release();
    }
    textures.clear();
}

} // namespace engine
