#pragma once

#include <map>
#include <string>

namespace engine {

class Texture2D;

// The textures of image files, each decoded once and kept until removed. Names are resolved
// through the resource search paths; the key is the full path. Main thread only.
class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The file's texture; null (and one log line) when the file is missing or is not a picture
    // the installed codec can decode.
    Texture2D* addImage(const std::string& filename); // retained by the cache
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

    std::map<std::string, Texture2D*> textures; // full path -> one reference each
};

} // namespace engine
