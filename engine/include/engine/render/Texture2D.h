#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"

#include <string>

namespace engine {

class Renderer;

// A picture that renderers draw from. Its pixel size is known without any renderer (it comes
// from the decoded file or the given pixels), so layout works in pure logic runs. Its content
// size, what sprites are measured in, is the pixel size over its content scale: a picture of a
// half-size set has half the texels of the full one and the same content size.
//
// The pixels stay in memory until a renderer has made its own copy; then they are dropped when
// they can be read again from the file they came from (a renderer made later re-reads them), and
// kept otherwise (pictures made from pixels, such as rasterised text). A render target has no
// pixels in memory at all: its picture lives in the renderer.
class Texture2D : public Ref {
public:
    // Autoreleased; null for an empty image. `sourcePath` (a full path) lets the pixels be dropped
    // once uploaded and read again later. `contentScale` is texels per content unit; values that
    // are not positive and finite count as 1.
    static Texture2D* createWithImage(Image image, const std::string& sourcePath = {},
                                      float contentScale = 1);
    // A picture that renderers draw into (RenderTexture); starts transparent. Null for a
    // non-positive size.
    static Texture2D* createRenderTarget(int pixelsWide, int pixelsHigh);
    ~Texture2D() override;

    int getPixelsWide() const { return pixelsWide; }
    int getPixelsHigh() const { return pixelsHigh; }
    // Texels per content unit: 1, or 0.5 for a picture of a half-size set. A render target has 1.
    float getContentScale() const { return contentScale; }
    Size getContentSize() const {
        return {static_cast<float>(pixelsWide) / contentScale,
                static_cast<float>(pixelsHigh) / contentScale};
    }
    bool isRenderTarget() const { return renderTarget; }
    // Every texel fully opaque (a photo background): drawing it needs no blending.
    bool isOpaque() const { return opaque; }
    const std::string& getSourcePath() const { return sourcePath; }

    // Linear filtering when scaled (the default); off gives hard texel edges.
    void setAntiAlias(bool on) { antiAlias = on; }
    bool isAntiAlias() const { return antiAlias; }

    // The pixels in memory, when present (see the class comment).
    bool hasPixels() const { return !image.empty(); }
    const Image& getImage() const { return image; }
    // Makes the pixels present again, reading the source file if they were dropped. False for a
    // render target or when the file cannot be read any more (logged).
    bool loadPixels();
    // Frees the pixels when they can be read again; a no-op otherwise.
    void dropPixelsIfReloadable();

    // The renderer that holds this texture's copy, and its handle for it. Renderers only.
    Renderer* getBackendOwner() const { return backendOwner; } // not owned
    void* getBackendHandle() const { return backendHandle; }   // owned by `backendOwner`
    void attachBackend(Renderer* owner, void* handle);
    void detachBackend();
    // Set when a renderer could not make its copy, so the failure is reported once, not per frame.
    void setUploadFailed(bool failed) { uploadFailed = failed; }
    bool hasUploadFailed() const { return uploadFailed; }

private:
    Texture2D() = default;

    int pixelsWide = 0;
    int pixelsHigh = 0;
    float contentScale = 1;
    bool renderTarget = false;
    bool opaque = false;
    bool antiAlias = true;
    std::string sourcePath;
    Image image;

    Renderer* backendOwner = nullptr;
    void* backendHandle = nullptr;
    bool uploadFailed = false;
};

} // namespace engine
