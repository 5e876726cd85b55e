#pragma once

// Shared set-up of the render tests: the SDL_image codec, a renderer of either SDL kind, a clean
// director and caches, fixture files in a temporary search path, and captured log lines.

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/render/DamageRegion.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sdl/SdlSubsystem.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/ColorMatch.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace render_test {

using namespace engine;

// Headless software; a window drawn in software into its surface (the default); a window on
// SDL's GPU renderer (Mesa's OpenGL under Xvfb).
enum class Backend { Software, Window, WindowGl };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Software ? "Software"
           : info.param == Backend::Window ? "Window"
                                           : "WindowGl";
}

inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Software ? "software"
             : backend == Backend::Window ? "window"
                                          : "window on the GPU renderer");
}

using test_support::colorNear;

// The picture as an atlas packer stores it: turned 90 degrees clockwise.
inline Image turnedClockwise(const Image& picture) {
    Image stored(picture.height, picture.width);
    for (int v = 0; v < picture.height; ++v) {
        for (int u = 0; u < picture.width; ++u) {
            stored.setPixel(picture.height - 1 - v, u, picture.pixelAt(u, v));
        }
    }
    return stored;
}

inline constexpr Color4B kRed{255, 0, 0, 255};
inline constexpr Color4B kGreen{0, 255, 0, 255};
inline constexpr Color4B kBlue{0, 0, 255, 255};
inline constexpr Color4B kWhite{255, 255, 255, 255};
inline constexpr Color4B kBlack{0, 0, 0, 255};

class RenderFixture {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 200;

    void setUpEngine() {
        ImageCodec::install(std::make_unique<sdl::SdlImageCodec>());
        Director::getInstance();
        std::string testName = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : testName) {
            c = (c == '/') ? '_' : c;
        }
        fixtureDir = std::filesystem::temp_directory_path() /
                     ("render_test_" + std::to_string(::getpid()) + "_" + testName);
        std::filesystem::remove_all(fixtureDir);
        std::filesystem::create_directories(fixtureDir);
        FileUtils::getInstance()->addSearchPath(fixtureDir.string());
    }

    void tearDownEngine() {
        // The scene graph and the caches go while the renderer that made their textures exists.
        test_support::EngineScope::reset();
        renderer.reset();
        if (window) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        std::error_code ignored;
        std::filesystem::remove_all(fixtureDir, ignored);
    }

    // A window renderer that cannot be made is a skip, unless the run asks for windows (the run
    // under Xvfb sets KLONDIKE_REQUIRE_WINDOW), where it is a failure.
    static void skipOrFail() {
        if (std::getenv("KLONDIKE_REQUIRE_WINDOW")) {
            FAIL() << "no window renderer: " << SDL_GetError();
        }
        GTEST_SKIP() << "no display for a window renderer";
    }

    // False when the back end cannot run here (no display for a window).
    bool makeRenderer(Backend backend) {
        if (backend == Backend::Software) {
            renderer = sdl::SdlRenderer::createHeadless(kWidth, kHeight);
            return renderer != nullptr;
        }
        if (!videoAvailable()) {
            return false;
        }
        window = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  kWidth, kHeight, 0);
        renderer = window ? sdl::SdlRenderer::createForWindow(
                                window, backend == Backend::Window
                                            ? sdl::SdlRenderer::WindowBackend::Software
                                            : sdl::SdlRenderer::WindowBackend::Gpu)
                          : nullptr;
        return renderer != nullptr;
    }

    SDL_Window* getWindow() const { return window; } // null for the headless back end

    // One frame of `root` visited with the identity, read back.
    Image drawFrame(Node* root, Color4B clear = kBlack) {
        renderer->beginFrame(clear);
        root->visit(renderer.get(), AffineTransform::identity());
        renderer->endFrame();
        return renderer->readPixels();
    }
    // A frame that redraws only the parts of `damage`.
    Image drawDamagedFrame(Node* root, Color4B clear, const DamageRegion& damage) {
        renderer->beginFrame(clear, damage);
        root->visit(renderer.get(), AffineTransform::identity());
        renderer->endFrame();
        return renderer->readPixels();
    }

    // The pixel whose lower-left corner is the scene point (x, y) (one pixel per unit).
    static Color4B at(const Image& image, int x, int y) {
        return image.pixelAt(x, image.height - 1 - y);
    }

    std::string writeFixture(const std::string& name, const std::string& text) {
        const auto path = fixtureDir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::string writePng(const std::string& name, const Image& image) {
        const auto path = fixtureDir / name;
        EXPECT_TRUE(ImageCodec::get()->savePng(image, path.string()));
        return path.string();
    }

    std::unique_ptr<sdl::SdlRenderer> renderer;
    test_support::LogCapture log{LogPriority::Warn}; // warnings and errors of the test's life
    std::filesystem::path fixtureDir;

private:
    static bool videoAvailable() {
        static const bool available = [] {
            if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
                return false;
            }
            return sdl::SdlSubsystem::acquire(SDL_INIT_VIDEO);
        }();
        return available;
    }

    SDL_Window* window = nullptr;
};

// A fixture run once per back end; the window one is skipped where there is no display.
class PixelTest : public RenderFixture, public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        setUpEngine();
        if (!makeRenderer(GetParam())) {
            skipOrFail();
        }
    }
    void TearDown() override { tearDownEngine(); }
};

} // namespace render_test
