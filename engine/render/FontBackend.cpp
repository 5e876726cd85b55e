/*
 * Keeps the one installed font back end; replacing it destroys the font cache first, since cached
 * faces came from the old one.
 */
#include "engine/render/FontBackend.h"

#include "engine/render/FontCache.h"

namespace engine {
namespace {

std::unique_ptr<FontBackend>& installedBackend() {
    static std::unique_ptr<FontBackend> backend;
    return backend;
}

} // namespace

FontBackend* FontBackend::get() {
    return installedBackend().get();
}

void FontBackend::install(std::unique_ptr<FontBackend> backend) {
    FontCache::destroyInstance();
    installedBackend() = std::move(backend);
}

} // namespace engine
