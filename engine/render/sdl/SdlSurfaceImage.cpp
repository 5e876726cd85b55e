#include "SdlSurfaceImage.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace engine::sdl {

Image takeSurfaceImage(SDL_Surface* surface) {
    if (!surface) {
        return Image();
    }
    // Straight into the image where SDL can convert the pixels as they are: no second copy of
    // the whole picture on the way. Palettes and RLE take the surface conversion below.
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface)) {
        // SDL_ttf's format: a plain reorder of the bytes, which SDL's general converter does
        // at several times the cost.
        Image image(surface->w, surface->h);
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(surface->pixels) +
                              static_cast<std::size_t>(y) * surface->pitch;
            std::uint8_t* out = &image.pixels[static_cast<std::size_t>(y) * surface->w * 4];
            for (int x = 0; x < surface->w; ++x) {
                std::uint32_t argb;
                std::memcpy(&argb, row + static_cast<std::size_t>(x) * 4, 4);
                out[0] = static_cast<std::uint8_t>(argb >> 16);
                out[1] = static_cast<std::uint8_t>(argb >> 8);
                out[2] = static_cast<std::uint8_t>(argb);
                out[3] = static_cast<std::uint8_t>(argb >> 24);
                out += 4;
            }
        }
        SDL_FreeSurface(surface);
        return image;
    }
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
