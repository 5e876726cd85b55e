#pragma once

#include <cstdint>

namespace engine::sdl {

// Reference-counted SDL_InitSubSystem / SDL_QuitSubSystem, so the render and audio back ends and
// the desktop program can each bring up what they need and shut it down without pulling SDL out
// from under one another. Main thread only.
class SdlSubsystem {
public:
    // `flags` are SDL_INIT_* bits. Returns false (and logs SDL's reason once) when SDL refuses.
    static bool acquire(std::uint32_t flags);
    static void release(std::uint32_t flags);
};

} // namespace engine::sdl
