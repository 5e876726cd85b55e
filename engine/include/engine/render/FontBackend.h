#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class FontFace;

// Opens TrueType and OpenType fonts. Measuring and rasterising text need no renderer and no
// video, so label sizes are known in pure logic runs. The host and the tests install the SDL_ttf
// back end (engine/render/sdl); with none installed no font opens and labels keep zero size.
class FontBackend {
public:
    virtual ~FontBackend() = default;

    // The bytes of one font file, shared by its faces at every size; never changed once read.
    using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // The first face of the font in `bytes` (a collection opens its first face) at `pixelSize`;
    // null when the bytes are not a font the back end reads. The face keeps its share of the
    // bytes for as long as it needs them.
    virtual std::unique_ptr<FontFace> open(FontBytes bytes, int pixelSize) = 0;

    // The installed back end, or null. Owned by this registry.
    static FontBackend* get();
    // Replaces the installed back end (null uninstalls it). The fonts opened so far are closed
    // first, since they belong to the back end that opened them. Main thread only.
    static void install(std::unique_ptr<FontBackend> backend);
};

} // namespace engine
