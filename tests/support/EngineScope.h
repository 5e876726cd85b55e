#pragma once
// Puts every process-wide instance of the engine back to its start, in one place: the director
// (with its scheduler, event dispatcher, view and running scene), the autorelease pool, the
// texture, sprite-frame and font caches, the audio engine and its back end, the file utilities
// (search paths and data directory), the settings store read from no directory, and the installed
// image and font back ends. A test that touches any of them holds an EngineScope (as a fixture
// member, or on the stack); when it goes, the next test starts from a clean engine whatever
// order the tests run in.

#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/FontBackend.h"
#include "engine/render/FontCache.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace test_support {

class EngineScope {
public:
    EngineScope() = default;
    ~EngineScope() { reset(); }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

    // The scene graph goes first, so that the caches it draws from are the last holders of their
    // pictures; what the teardown autoreleases is drained before the caches are dropped.
    static void reset() {
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::FontCache::destroyInstance();
        engine::AudioEngine::setBackend(nullptr);
        engine::FileUtils::destroyInstance();
        engine::UserDefault::getInstance()->reload();
        engine::ImageCodec::install(nullptr);
        engine::FontBackend::install(nullptr);
    }
};

} // namespace test_support
