#pragma once

#include "engine/render/ImageCodec.h"

namespace engine::sdl {

// PNG and JPEG through SDL_image. Needs no SDL subsystem: decoding works with no video.
class SdlImageCodec : public ImageCodec {
public:
    bool decode(const std::vector<std::uint8_t>& bytes, Image& out) override;
    bool savePng(const Image& image, const std::string& path) override;
};

} // namespace engine::sdl
