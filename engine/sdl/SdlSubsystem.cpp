/*
 * Counts the users of each SDL subsystem, so that the first `acquire` starts it and the last
 * `release` stops it. Both walk the same table, whose index links a bit to its count, and bits
 * outside the table are passed over. A successful `acquire` is to be paired with one `release` of
 * the same flags.
 */
#include "engine/sdl/SdlSubsystem.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <array>

namespace engine::sdl {
namespace {

// One count per subsystem bit we hand out.
constexpr std::array<std::uint32_t, 5> kSubsystems = {
    SDL_INIT_TIMER, SDL_INIT_AUDIO, SDL_INIT_VIDEO, SDL_INIT_EVENTS, SDL_INIT_GAMECONTROLLER};
std::array<int, kSubsystems.size()> counts{};

} // namespace

bool SdlSubsystem::acquire(std::uint32_t flags) {
    for (std::size_t i = 0; i < kSubsystems.size(); ++i) {
        if ((flags & kSubsystems[i]) == 0) {
            continue;
        }
        if (counts[i] == 0 && SDL_InitSubSystem(kSubsystems[i]) != 0) {
            logPrint(LogPriority::Warn, kEngineLogTag, "SDL: cannot start subsystem 0x%x: %s",
                     kSubsystems[i], SDL_GetError());
            // Undo what this call already took.
            for (std::size_t j = 0; j < i; ++j) {
                if ((flags & kSubsystems[j]) != 0) {
                    // Goes through `release` so that a subsystem with other users only loses this
                    // call's count and keeps running.
                    release(kSubsystems[j]);
                }
            }
            return false;
        }
        ++counts[i];
    }
    return true;
}

void SdlSubsystem::release(std::uint32_t flags) {
    for (std::size_t i = 0; i < kSubsystems.size(); ++i) {
        // A count never drops below zero, so a surplus release does nothing.
        if ((flags & kSubsystems[i]) == 0 || counts[i] == 0) {
            continue;
        }
        if (--counts[i] == 0) {
            SDL_QuitSubSystem(kSubsystems[i]);
        }
    }
}

} // namespace engine::sdl
