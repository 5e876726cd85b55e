/*
 * Holds a picture's size, scale and pixels, along with the link to the renderer that keeps its
 * backend copy. Textures start either from a decoded image or as a render target without pixels.
 * Pixels that came from a file may be dropped and later decoded again by loadPixels.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/storage/FileUtils.h"

#include <cmath>

namespace engine {

Texture2D* Texture2D::createWithImage(Image image, const std::string& sourcePath,
                                      float contentScale) {
    if (image.empty() ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->pixelsWide = image.width;
    texture->pixelsHigh = image.height;
    texture->sourcePath = sourcePath;
    texture->contentScale = std::isfinite(contentScale) && contentScale > 0 ? contentScale : 1;
    texture->opaque = true;
    // Every fourth byte, from index 3, is a pixel's alpha; one value below 255 settles the matter.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            texture->opaque = false;
            break;
        }
    }
    texture->image = std::move(image);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createRenderTarget(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->pixelsWide = pixelsWide;
    texture->pixelsHigh = pixelsHigh;
    texture->renderTarget = true;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() {
    // The destructor calls the renderer only while one is attached, so an owner that goes away
    // first must call detachBackend.
    if (backendOwner) {
        backendOwner->releaseTexture(*this);
    }
}

bool Texture2D::loadPixels() {
    if (hasPixels()) {
        return true;
    }
    if (renderTarget || sourcePath.empty()) {
        return false;
    }
    const std::vector<std::uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(sourcePath);
    ImageCodec* codec = ImageCodec::get();
    Image decoded;
    // The recorded size never changes after creation, so a file that now decodes to another size
    // is refused and the image stays empty.
    if (bytes.empty() || !codec || !codec->decode(bytes, decoded) || decoded.width != pixelsWide ||
        decoded.height != pixelsHigh) {
        logPrint(LogPriority::Warn, kEngineLogTag, "Texture2D: cannot reload \"%s\"",
                 sourcePath.c_str());
        return false;
    }
    image = std::move(decoded);
    return true;
}

void Texture2D::dropPixelsIfReloadable() {
    // Without a source path loadPixels could not bring the pixels back, so they are kept.
    if (!sourcePath.empty()) {
        image = Image();
    }
}

void Texture2D::attachBackend(Renderer* owner, void* handle) {
    backendOwner = owner;
    backendHandle = handle;
}

void Texture2D::detachBackend() {
    backendOwner = nullptr;
    backendHandle = nullptr;
}

} // namespace engine
