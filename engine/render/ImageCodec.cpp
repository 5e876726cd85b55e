/*
 * Keeps the one installed image codec, null until install is called; installing another destroys
 * the one before it.
 */
#include "engine/render/ImageCodec.h"

namespace engine {
namespace {

std::unique_ptr<ImageCodec>& installedCodec() {
    static std::unique_ptr<ImageCodec> codec;
    return codec;
}

} // namespace

ImageCodec* ImageCodec::get() {
    return installedCodec().get();
}

void ImageCodec::install(std::unique_ptr<ImageCodec> codec) {
    installedCodec() = std::move(codec);
}

} // namespace engine
