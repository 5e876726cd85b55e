#pragma once
// The one copy of an SDL surface into an engine image, shared by the image codec and the font
// back end.

#include "engine/render/Image.h"

struct SDL_Surface;

namespace engine::sdl {

// The surface's pixels as straight RGBA, whatever its own format; an empty image when it cannot
// be converted or read. Frees `surface` in every case, so a fresh SDL result can be handed over.
Image takeSurfaceImage(SDL_Surface* surface);

} // namespace engine::sdl
