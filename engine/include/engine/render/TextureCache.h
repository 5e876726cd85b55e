#pragma once

#include "engine/render/Image.h"

#include <future>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// The textures of image files, each decoded once and kept until removed. Names are resolved
// through the resource search paths; the key is the full path. Main thread only.
//
// Pictures found in a resolution sub-folder of the search paths (the set chosen for the screen,
// FileUtils::setSearchResolutionsOrder) get the content scale factor: with a half-size set and
// 0.5 a card keeps the full set's content size from half the texels. Shared pictures found
// outside such a folder keep one texel per content unit.
class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Texels per content unit of the chosen set; 1 by default. It applies to pictures loaded from
    // then on. Values that are not positive and finite are refused with one log line.
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return contentScaleFactor; }
    // The content scale of a picture or atlas at this full path.
    float contentScaleForPath(const std::string& fullPath) const;

    // The file's texture; null (and one log line) when the file is missing or is not a picture
    // the installed codec can decode.
    Texture2D* addImage(const std::string& filename); // retained by the cache
    // Starts decoding these files on worker threads while the caller goes on, so that a later
    // `addImage` of one of them takes the picture ready (waiting for it if need be). Names that do
    // not resolve, files already loaded and failed decodes are left to `addImage`, which reports
    // them. The installed codec must stay until the files are taken or the cache is emptied.
    void prefetch(const std::vector<std::string>& filenames);
    // The texture already loaded for the file, or null; never loads.
    Texture2D* getTextureForKey(const std::string& filename) const; // retained by the cache

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& filename);
    // Drops the textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures.size(); }

private:
    TextureCache() = default;
    ~TextureCache();
    // Stores a new texture (null passes through) with the cache's reference.
    Texture2D* keep(const std::string& path, Texture2D* texture);

    float contentScaleFactor = 1;
    std::map<std::string, Texture2D*> textures;           // full path -> one reference each
    std::map<std::string, std::future<Image>> prefetched; // full path -> decode under way
};

} // namespace engine
