/*
 * Decodes picture files held in memory and writes images as PNG, through SDL_image. The
 * constructor prepares the pixel formats that SDL shares, so the codec has to be built before any
 * worker calls decode. Each decode then works on a stream and an image of its own, and a worker
 * ends with releaseThreadState.
 */
#include "engine/render/sdl/SdlImageCodec.h"

#include "SdlSurfaceImage.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine::sdl {

SdlImageCodec::SdlImageCodec() {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // SDL shares one description per pixel format among all surfaces, made on first use. Made
    // here, before any worker, the loaders' formats are only ever looked up (under SDL's lock).
    for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24,
                          SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_INDEX8}) {
        // SDL counts the users of a format; holding one reference keeps the shared description
        // alive until the destructor.
        if (SDL_PixelFormat* kept = SDL_AllocFormat(format)) {
            keptFormats.push_back(kept);
        }
    }
}

SdlImageCodec::~SdlImageCodec() {
    for (SDL_PixelFormat* kept : keptFormats) {
        SDL_FreeFormat(kept);
    }
}

bool SdlImageCodec::decode(const std::vector<std::uint8_t>& bytes, Image& out) {
    if (bytes.empty()) {
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 has SDL_image close the stream, whether or not the decode succeeds.
    Image image = takeSurfaceImage(rw ? IMG_Load_RW(rw, 1) : nullptr);
    if (image.empty()) {
        return false;
    }
    // Reached only on success, so a failed decode leaves the caller's image as it was.
    out = std::move(image);
    return true;
}

void SdlImageCodec::releaseThreadState() {
    SDL_TLSCleanup();
}

bool SdlImageCodec::savePng(const Image& image, const std::string& path) {
    if (image.empty()) {
        return false;
    }
    // Wraps the image's own pixels without a copy; saving only reads them, and freeing the surface
    // leaves them alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) {
        logPrint(LogPriority::Warn, kEngineLogTag, "ImageCodec: cannot write \"%s\"", path.c_str());
    }
    return saved;
}

} // namespace engine::sdl
