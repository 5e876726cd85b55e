#pragma once

#include "engine/render/FontBackend.h"

namespace engine::sdl {

// TrueType and OpenType fonts through SDL_ttf. Needs no SDL subsystem: measuring and rasterising
// work with no video.
class SdlFontBackend : public FontBackend {
public:
    // Null (logged) when SDL_ttf cannot start.
    static std::unique_ptr<SdlFontBackend> create();
    ~SdlFontBackend() override;

    std::unique_ptr<FontFace> open(FontBytes bytes, int pixelSize) override;

private:
    SdlFontBackend() = default;
};

} // namespace engine::sdl
