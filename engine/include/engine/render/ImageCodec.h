#pragma once

#include "engine/render/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Turns encoded image files (PNG, JPEG) into pixels and back. Decoding needs no renderer and no
// video, so texture and sprite sizes are known in pure logic runs. The host and the tests install
// the SDL_image codec (engine/render/sdl); with none installed every decode fails and is logged.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // False (and `out` untouched) when the bytes are not a picture the codec knows. Several
    // threads may decode at once.
    virtual bool decode(const std::vector<std::uint8_t>& bytes, Image& out) = 0;
    // Called on a thread of the engine's that decoded, just before it ends: what the codec keeps
    // per thread (an error text) goes with it.
    virtual void releaseThreadState() {}
    // Writes the picture as a PNG file; false when it cannot be written.
    virtual bool savePng(const Image& image, const std::string& path) = 0;

    // The installed codec, or null. Owned by this registry.
    static ImageCodec* get();
    // Replaces the installed codec (null uninstalls it). Main thread only.
    static void install(std::unique_ptr<ImageCodec> codec);
};

} // namespace engine
