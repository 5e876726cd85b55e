#include "SdlSurfaceImage.h"

#include <SDL.h>

#include <cstring>

namespace engine::sdl {

Image takeSurfaceImage(SDL_Surface* surface) {
    if (!surface) {
        return Image();
    }
    // Straight into the image where SDL can convert the pixels as they are: no second copy of
    // the whole picture on the way. Palettes and RLE take the surface conversion below.
    if (!SDL_ISPIXELFORMAT_INDEXED(surface->format->format) && !SDL_MUSTLOCK(surface)) {
        Image image(surface->w, surface->h);
        const bool converted =
            SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                              surface->pitch, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                              surface->w * 4) == 0;
        SDL_FreeSurface(surface);
        return converted ? image : Image();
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
