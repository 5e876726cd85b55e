#pragma once

namespace desktop {

// The largest surface side, in pixels, that a command line or a script may ask for: SDL's
// software renderer and most GPUs stop well before anything bigger.
inline constexpr int kMaxSurfaceSide = 16384;

} // namespace desktop
