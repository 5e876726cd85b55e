#pragma once

#include "engine/render/ImageCodec.h"

struct SDL_PixelFormat;

namespace engine::sdl {

// PNG and JPEG through SDL_image. Needs no SDL subsystem: decoding works with no video.
class SdlImageCodec : public ImageCodec {
public:
    // SDL_image's loaders start here, on one thread, so that decodes may then run on several.
    SdlImageCodec();
    ~SdlImageCodec() override;
    SdlImageCodec(const SdlImageCodec&) = delete;
    SdlImageCodec& operator=(const SdlImageCodec&) = delete;
    bool decode(const std::vector<std::uint8_t>& bytes, Image& out) override;
    // SDL keeps a failure's text per thread, freed by itself only for SDL's own threads.
    void releaseThreadState() override;
    bool savePng(const Image& image, const std::string& path) override;

private:
    std::vector<SDL_PixelFormat*> keptFormats; // one reference each
};

} // namespace engine::sdl
