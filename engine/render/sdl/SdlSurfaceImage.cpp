#include "SdlSurfaceImage.h"

#include <SDL.h>

#include <cstring>

namespace engine::sdl {

Image takeSurfaceImage(SDL_Surface* surface) {
    if (!surface) {
        return Image();
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        return Image();
    }
    Image image(rgba->w, rgba->h);
    if (SDL_LockSurface(rgba) == 0) {
        const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y) {
            std::memcpy(&image.pixels[y * rowBytes],
                        src + static_cast<std::size_t>(y) * rgba->pitch, rowBytes);
        }
        SDL_UnlockSurface(rgba);
    } else {
        image = Image();
    }
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace engine::sdl
