/*
 * Measures and draws text with SDL_ttf. SdlFontBackend::create starts the library, open turns font
 * bytes and a pixel size into a face, and the face answers for its metrics and gives text as an
 * image or as bare alpha values. The faces have to be gone before the backend, whose destructor
 * shuts SDL_ttf down. Failures come back as null, zero or an empty result.
 */
#include "engine/render/sdl/SdlFontBackend.h"

#include "SdlSurfaceImage.h"
#include "engine/base/Log.h"
#include "engine/render/FontFace.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace engine::sdl {
namespace {

// SDL_ttf reads the font's bytes lazily, so the face keeps its share of them for as long as the
// font is open. Each face reads them through a stream of its own.
class SdlFontFace : public FontFace {
public:
    SdlFontFace(FontBackend::FontBytes bytes, TTF_Font* font)
        : bytes(std::move(bytes))
        , font(font) {}
    // Runs before the members are destroyed, so the bytes are still there while SDL_ttf closes the
    // font.
    ~SdlFontFace() override { TTF_CloseFont(font); }

    // Opens the first face of the collection or font in `bytes`; null when SDL_ttf refuses.
    static std::unique_ptr<SdlFontFace> open(FontBackend::FontBytes bytes, int pixelSize) {
        // The stream points into the bytes and copies nothing.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        // The 1 makes SDL_ttf close the stream, with the font or at once if it cannot open it.
        TTF_Font* font = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, 0) : nullptr;
        if (!font) {
            return nullptr;
        }
        // Moving the handle leaves the bytes where they are, so the open stream stays valid.
        return std::make_unique<SdlFontFace>(std::move(bytes), font);
    }

    int getHeight() const override { return TTF_FontHeight(font); }
    int getLineHeight() const override { return TTF_FontLineSkip(font); }
    int getAscent() const override { return TTF_FontAscent(font); }

    int measure(std::string_view utf8) const override {
        if (utf8.empty()) {
            return 0;
        }
        // A string_view need not end in a zero, which SDL_ttf needs; a zero inside the text ends
        // it early.
        const std::string text(utf8);
        int w = 0;
        int h = 0;
        if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
            return 0;
        }
        return w;
    }

    Image rasterize(std::string_view utf8) const override {
        if (utf8.empty()) {
            return Image();
        }
        const std::string text(utf8);
        return takeSurfaceImage(
            TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}));
    }

    Coverage rasterizeCoverage(std::string_view utf8) const override {
        Coverage coverage;
        if (utf8.empty()) {
            return coverage;
        }
        const std::string text(utf8);
        // White text carries its shape in the alpha alone, which is all that is kept below.
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) {
            return coverage;
        }
        // A surface that must be locked may not have its pixels read directly.
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface)) {
            // Not the format SDL_ttf makes: the general conversion.
            return coverageOf(takeSurfaceImage(surface));
        }
        coverage.width = surface->w;
        coverage.height = surface->h;
        // Packed with no padding: the value for x, y is at y * width + x.
        coverage.values.resize(static_cast<std::size_t>(surface->w) * surface->h);
        std::uint8_t* out = coverage.values.data();
        for (int y = 0; y < surface->h; ++y) {
            // Steps by the pitch, since a surface's rows may be longer than w * 4 bytes.
            const auto* row = reinterpret_cast<const std::uint8_t*>(surface->pixels) +
                              static_cast<std::size_t>(y) * surface->pitch;
            for (int x = 0; x < surface->w; ++x) {
                std::uint32_t argb;
                // Read as a whole word, so alpha is the top byte on any byte order: 0x80ffffff
                // gives 128.
                std::memcpy(&argb, row + static_cast<std::size_t>(x) * 4, 4);
                *out++ = static_cast<std::uint8_t>(argb >> 24);
            }
        }
        SDL_FreeSurface(surface);
        return coverage;
    }

    Coverage rasterizeMeasured(std::string_view utf8, int& advance) const override {
        // SDL_ttf sizes the surface it draws on by the very measure TTF_SizeUTF8 gives.
        Coverage coverage = rasterizeCoverage(utf8);
        // The width of the drawn text saves a second measuring. With nothing drawn, the text is
        // measured after all, and empty text gives 0.
        advance = coverage.empty() ? measure(utf8) : coverage.width;
        return coverage;
    }

private:
    FontBackend::FontBytes bytes;
    TTF_Font* font = nullptr; // owned
};

} // namespace

std::unique_ptr<SdlFontBackend> SdlFontBackend::create() {
    if (TTF_Init() != 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SDL_ttf: cannot start: %s", TTF_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlFontBackend>(new SdlFontBackend());
}

SdlFontBackend::~SdlFontBackend() {
    // Pairs with the TTF_Init in create, which makes a backend only when that succeeded.
    TTF_Quit();
}

std::unique_ptr<FontFace> SdlFontBackend::open(FontBytes bytes, int pixelSize) {
    // The null test comes first, as the next one looks through the pointer.
    if (!bytes || bytes->empty() || pixelSize <= 0) {
        return nullptr;
    }
    return SdlFontFace::open(std::move(bytes), pixelSize);
}

} // namespace engine::sdl
