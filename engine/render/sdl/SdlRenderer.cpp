#include "engine/render/sdl/SdlRenderer.h"

#include "X11Present.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/PixelBlend.h"
#include "engine/render/sdl/PixelTint.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::sdl {
namespace {

// Matches the software renderer's surface, so its blits need no format conversion; the OpenGL
// renderer takes it natively as well.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr int kUploadBandBytes = 256 * 1024;
// How long a prepared copy of a picture of up to kKeptCopyBytes (a card at any likely window
// size, not a screenful) outlives its last use: a second of frames.
constexpr std::uint64_t kPictureCopyFrames = 60;
constexpr std::size_t kKeptCopyBytes = std::size_t{256} << 10;
// The most pixels of a damaged frame sent to an X11 window inside its requests (64 KB): the
// clock's label and the like.
constexpr std::int64_t kSentPixels = 16384;
// The most looks at covers of later blits for one set of blits put off (`cutCovered`): a frame
// of a few piles' cards takes a few hundred.
constexpr std::size_t kCoverLooks = 4096;
// The most texels of a render target held between our draws (`HeldTexels`): a few cards' part
// of a shadow layer in a drag. A whole layer's pass draws card by card, so that no copy of the
// layer stays in memory.
constexpr std::int64_t kHeldTexels = std::int64_t{1} << 16;

SDL_Texture* asTexture(void* handle) {
    return static_cast<SDL_Texture*>(handle);
}

// Draws into another texture for a moment and then puts the bound target and its clip back
// (SDL forgets the clip whenever the target changes).
class TargetDetour {
public:
    TargetDetour(SDL_Renderer* renderer, SDL_Texture* detour)
        : renderer(renderer)
        , previous(SDL_GetRenderTarget(renderer))
        , clipped(SDL_RenderIsClipEnabled(renderer)) {
        SDL_RenderGetClipRect(renderer, &clip);
        SDL_SetRenderTarget(renderer, detour);
    }
    ~TargetDetour() {
        SDL_SetRenderTarget(renderer, previous);
        SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    }
    TargetDetour(const TargetDetour&) = delete;
    TargetDetour& operator=(const TargetDetour&) = delete;

private:
    SDL_Renderer* renderer;
    SDL_Texture* previous;
    bool clipped;
    SDL_Rect clip{};
};

SDL_BlendMode toSdl(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Rounds each edge, not the origin and the size apart, so quads that share an edge in scene units
// (the pieces of a nine-patch, neighbouring tiles) share it in pixels too and leave no seam.
template <typename DeviceRect>
SDL_FRect snapToPixels(const DeviceRect& r) {
    const float x0 = std::round(r.x);
    const float y0 = std::round(r.y);
    return {x0, y0, std::round(r.x + r.w) - x0, std::round(r.y + r.h) - y0};
}

SDL_Rect toTexelRect(const Rect& r) {
    return {static_cast<int>(std::lround(r.getMinX())), static_cast<int>(std::lround(r.getMinY())),
            static_cast<int>(std::lround(r.size.width)),
            static_cast<int>(std::lround(r.size.height))};
}

// Whether locking a streaming texture shows the texels it holds: true of SDL's software renderer,
// whose streaming textures are plain surfaces.
bool lockShowsTexels(SDL_Renderer* renderer) {
    constexpr std::uint32_t kProbe[2] = {0x80c0ffeeu, 0x01234567u};
    SDL_Texture* probe =
        SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, 2, 1);
    if (!probe) {
        return false;
    }
    bool shows = false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_UpdateTexture(probe, nullptr, kProbe, sizeof kProbe) == 0 &&
        SDL_LockTexture(probe, nullptr, &pixels, &pitch) == 0) {
        shows = std::memcmp(pixels, kProbe, sizeof kProbe) == 0;
        SDL_UnlockTexture(probe);
    }
    SDL_DestroyTexture(probe);
    return shows;
}

bool opaqueTexel(const std::uint8_t* texels, int pitch, int x, int y) {
    std::uint32_t word = 0;
    std::memcpy(&word, texels + static_cast<std::ptrdiff_t>(y) * pitch + std::ptrdiff_t{x} * 4, 4);
    return (word >> 24) == 0xff;
}

// On a grid of `uSize` x `vSize` cells: the run of opaque cells through the middle along u, then
// every line beside it that is opaque all along that run, as {u, v, length, lines}.
template <typename Opaque>
PixelRect bandThroughMiddle(int uSize, int vSize, Opaque opaque) {
    const int midU = uSize / 2;
    const int midV = vSize / 2;
    if (!opaque(midU, midV)) {
        return {};
    }
    int u0 = midU, u1 = midU + 1;
    while (u0 > 0 && opaque(u0 - 1, midV)) {
        --u0;
    }
    while (u1 < uSize && opaque(u1, midV)) {
        ++u1;
    }
    auto lineOpaque = [&](int v) {
        for (int u = u0; u < u1; ++u) {
            if (!opaque(u, v)) {
                return false;
            }
        }
        return true;
    };
    int v0 = midV, v1 = midV + 1;
    while (v0 > 0 && lineOpaque(v0 - 1)) {
        --v0;
    }
    while (v1 < vSize && lineOpaque(v1)) {
        ++v1;
    }
    return {u0, v0, u1 - u0, v1 - v0};
}

// Two rectangles of opaque texels of an ARGB8888 picture, as wide and as tall as they come
// through its middle: a band across (a card but for its rounded corners and its filtered edge)
// and a band down.
void findOpaqueBands(const std::uint8_t* texels, int pitch, int w, int h, PixelRect& across,
                     PixelRect& down) {
    if (w <= 0 || h <= 0) {
        across = down = {};
        return;
    }
    across =
        bandThroughMiddle(w, h, [&](int x, int y) { return opaqueTexel(texels, pitch, x, y); });
    const PixelRect turned =
        bandThroughMiddle(h, w, [&](int y, int x) { return opaqueTexel(texels, pitch, x, y); });
    down = {turned.y, turned.x, turned.h, turned.w};
}

} // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, WindowBackend backend,
                                                          bool vsync) {
    if (!window) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: no window");
        return nullptr;
    }
    SDL_Renderer* renderer = nullptr;
    if (backend == WindowBackend::Software) {
        // The window's surface must be plain memory shown by the window system (X11 shared
        // memory), not a texture of a GL renderer that SDL would otherwise slip in under it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    } else {
        const Uint32 extra = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | extra);
        if (!renderer) {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | extra);
        }
    }
    if (!renderer) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot render to the window: %s",
                 SDL_GetError());
        return nullptr;
    }
    auto made = std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr, window));
    if (made->software) {
        made->x11 = X11Present::create(window);
    }
    return made;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: bad surface size %dx%d", width,
                 height);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "SdlRenderer: cannot make a %dx%d software renderer: %s", width, height,
                 SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface, nullptr));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window)
    : renderer(renderer)
    , surface(surface)
    , window(window) {
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    readsStreamingTexels = software && lockShowsTexels(renderer);
}

SdlRenderer::~SdlRenderer() {
    releaseAllTextures(); // drops the scaled copies with their sources
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

const char* SdlRenderer::getDriverName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}

void SdlRenderer::present() {
    drawDeferred();
    makePendingClears();
    if (!window) {
        return;
    }
    if (!software) {
        SDL_RenderPresent(renderer);
        return;
    }
    // The frame's drawing is in the window's surface already (flushed at its end).
    const std::vector<PixelRect>& damage = getFrameDamage();
    if (damage.empty()) {
        SDL_UpdateWindowSurface(window);
        return;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(damage.size());
    std::int64_t pixels = 0;
    for (const PixelRect& part : damage) {
        rects.push_back({part.x, part.y, part.w, part.h});
        pixels += std::int64_t{part.w} * part.h;
    }
    // A few changed labels go as image requests, which carry their pixels and need no wait for
    // the server; a moving card's rectangles through SDL's shared memory, where the wait for the
    // server costs our thread less than sending that many pixels down the socket.
    SDL_Surface* screen = pixels <= kSentPixels ? SDL_GetWindowSurface(window) : nullptr;
    if (x11 && screen && x11->put(*screen, rects.data(), static_cast<int>(rects.size()))) {
        return;
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

Size SdlRenderer::getOutputSize() const {
    if (surface) {
        return {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void* SdlRenderer::createHandle(Texture2D& texture) {
    const int w = texture.getPixelsWide();
    const int h = texture.getPixelsHigh();
    if (texture.isRenderTarget()) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        // A new target's memory is undefined; start transparent.
        const TargetDetour detour(renderer, t);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        return t;
    }
    const Image& image = texture.getImage();
    if (image.width != w || image.height != h) {
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        return nullptr;
    }
    // Converted a band of rows at a time: no second copy of a whole atlas, even for a moment.
    const int bandRows = std::max(1, std::min(h, kUploadBandBytes / (w * 4)));
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(bandRows) * w * 4);
    for (int top = 0; top < h; top += bandRows) {
        const int rows = std::min(bandRows, h - top);
        const SDL_Rect band{0, top, w, rows};
        // RGBA bytes to ARGB8888 words: a plain reorder, several times cheaper done here than
        // by SDL's general converter (a label is uploaded anew whenever its text changes).
        const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(top) * w * 4;
        for (std::size_t i = 0, n = static_cast<std::size_t>(rows) * w; i < n; ++i, in += 4) {
            const std::uint32_t argb = (std::uint32_t{in[3]} << 24) | (std::uint32_t{in[0]} << 16) |
                                       (std::uint32_t{in[1]} << 8) | in[2];
            std::memcpy(converted.data() + i * 4, &argb, 4);
        }
        if (SDL_UpdateTexture(t, &band, converted.data(), w * 4) != 0) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, texture.isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return t;
}

void SdlRenderer::destroyHandle(void* handle) {
    // The blits put off may read a copy of it.
    drawDeferred();
    drawHeldDeferred();
    if (held.target == asTexture(handle)) {
        forgetHeld(); // nothing left to write them to
    }
    if (held.settledTarget == asTexture(handle)) {
        held.settledTarget = nullptr;
    }
    dropPreparedCopies(asTexture(handle));
    targetVersions.erase(asTexture(handle));
    targetDrawn.erase(asTexture(handle));
    if (boundTarget == asTexture(handle)) {
        boundTarget = nullptr;
    }
    SDL_DestroyTexture(asTexture(handle));
}

std::size_t SdlRenderer::PreparedKeyHash::operator()(const PreparedKey& k) const {
    std::size_t h = std::hash<const void*>()(k.texture) ^ std::hash<std::uint64_t>()(k.version);
    const std::uint32_t rgba = (std::uint32_t{k.color.r} << 24) | (std::uint32_t{k.color.g} << 16) |
                               (std::uint32_t{k.color.b} << 8) | k.color.a;
    for (std::uint64_t v :
         {std::uint64_t(k.x), std::uint64_t(k.y), std::uint64_t(k.w), std::uint64_t(k.h),
          std::uint64_t(k.width), std::uint64_t(k.height), std::uint64_t(rgba)}) {
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    }
    return h;
}

const SdlRenderer::PreparedCopy* SdlRenderer::preparedCopy(const PreparedKey& key) {
    if (auto it = preparedCopies.find(key); it != preparedCopies.end()) {
        PreparedCopy& copy = it->second;
        copy.lastUsed = frameNumber;
        // Drawn a second time, a picture's copy moves to a texture our loops can read; one
        // drawn once (a size in the middle of an animation) never pays for that.
        if (!copy.readable && !copy.ofTarget && readsStreamingTexels) {
            if (SDL_Texture* streaming = readableCopyOf(copy.texture, key.width, key.height)) {
                SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
                SDL_GetTextureScaleMode(copy.texture, &scaleMode);
                SDL_SetTextureScaleMode(streaming, scaleMode);
                SDL_DestroyTexture(copy.texture);
                copy.texture = streaming;
                copy.readable = true;
                void* texels = nullptr;
                int pitch = 0;
                if (SDL_LockTexture(streaming, nullptr, &texels, &pitch) == 0) {
                    findOpaqueBands(static_cast<const std::uint8_t*>(texels), pitch, key.width,
                                    key.height, copy.opaqueAcross, copy.opaqueDown);
                    SDL_UnlockTexture(streaming);
                }
            }
        }
        return &copy;
    }
    if (const PreparedCopy* refreshed = refreshedCopy(key)) {
        return refreshed;
    }
    // Bounded: a frame of the table needs a few dozen copies and two screenfuls; past this,
    // draw as SDL does.
    constexpr std::size_t kMaxBytes = std::size_t{96} << 20;
    const std::size_t bytes = static_cast<std::size_t>(key.width) * key.height * 4;
    if (preparedBytes + bytes > kMaxBytes) {
        return nullptr;
    }
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(key.texture, &scaleMode);
    int access = SDL_TEXTUREACCESS_STATIC;
    SDL_QueryTexture(key.texture, nullptr, &access, nullptr, nullptr);
    if (access == SDL_TEXTUREACCESS_TARGET && key.width == key.w && key.height == key.h) {
        // An unscaled tint of a render target (a shadow layer): read and tinted by our own loop.
        SDL_Texture* copy = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                              key.width, key.height);
        if (copy && tintIntoCopy(copy, key, PixelRect{key.x, key.y, key.w, key.h})) {
            SDL_SetTextureScaleMode(copy, scaleMode);
            preparedBytes += bytes;
            return filePreparedCopy(
                key,
                PreparedCopy{copy, bytes, frameNumber, true, readsStreamingTexels, true, {}, {}});
        }
        if (copy) {
            SDL_DestroyTexture(copy);
        }
    }
    SDL_Texture* copy = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_TARGET,
                                          key.width, key.height);
    if (!copy) {
        return nullptr;
    }
    {
        const TargetDetour detour(renderer, copy);
        // A plain copy writes the tinted texels, alpha included, over the new texture.
        SDL_SetTextureColorMod(key.texture, key.color.r, key.color.g, key.color.b);
        SDL_SetTextureAlphaMod(key.texture, key.color.a);
        SDL_SetTextureBlendMode(key.texture, SDL_BLENDMODE_NONE);
        const SDL_Rect src{key.x, key.y, key.w, key.h};
        SDL_RenderCopy(renderer, key.texture, &src, nullptr);
    }
    // A render target's copy stays a target (a refresh draws into it); a picture's becomes
    // readable when it is drawn again.
    SDL_SetTextureScaleMode(copy, scaleMode);
    preparedBytes += bytes;
    return filePreparedCopy(
        key,
        PreparedCopy{
            copy, bytes, frameNumber, false, false, access == SDL_TEXTUREACCESS_TARGET, {}, {}});
}

SDL_Texture* SdlRenderer::readableCopyOf(SDL_Texture* target, int w, int h) {
    SDL_Texture* copy =
        SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!copy || SDL_LockTexture(copy, nullptr, &pixels, &pitch) != 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot make a readable copy: %s",
                 SDL_GetError());
        if (copy) {
            SDL_DestroyTexture(copy);
        }
        return nullptr;
    }
    bool read = false;
    {
        const TargetDetour detour(renderer, target);
        read = SDL_RenderReadPixels(renderer, nullptr, kTextureFormat, pixels, pitch) == 0;
    }
    SDL_UnlockTexture(copy);
    if (!read) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot read a prepared copy: %s",
                 SDL_GetError());
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    return copy;
}

SDL_Surface* SdlRenderer::screenForOwnLoops() const {
    if (!readsStreamingTexels) {
        return nullptr;
    }
    SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : surface;
    if (!screen || (screen->format->format != SDL_PIXELFORMAT_ARGB8888 &&
                    screen->format->format != SDL_PIXELFORMAT_RGB888)) {
        return nullptr;
    }
    return screen;
}

void SdlRenderer::makePendingClears(const PixelRect* touched) {
    if (pendingClears.empty() ||
        (touched && std::none_of(pendingClears.begin(), pendingClears.end(),
                                 [touched](const PendingClear& clear) {
                                     return clear.rect.intersects(*touched);
                                 }))) {
        return;
    }
    SDL_Surface* screen = screenForOwnLoops();
    if (!screen) {
        pendingClears.clear(); // the screen changed under the frame; the next one is whole
        return;
    }
    SDL_RenderFlush(renderer); // what SDL queued before the clears lands first
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) {
        pendingClears.clear();
        return;
    }
    for (const PendingClear& clear : pendingClears) {
        if (touched && !clear.rect.intersects(*touched)) {
            continue; // stays put off
        }
        // The word SDL's software renderer fills with for this colour.
        const Uint32 word =
            SDL_MapRGBA(screen->format, clear.color.r, clear.color.g, clear.color.b, clear.color.a);
        const PixelRect r = clear.rect.intersection(PixelRect{0, 0, screen->w, screen->h});
        for (int y = r.y; y < r.y + r.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(screen->pixels) +
                                                  static_cast<std::ptrdiff_t>(y) * screen->pitch) +
                        r.x;
            std::fill_n(row, r.w, word);
        }
    }
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
    if (touched) {
        std::erase_if(pendingClears, [touched](const PendingClear& clear) {
            return clear.rect.intersects(*touched);
        });
    } else {
        pendingClears.clear();
    }
}

bool SdlRenderer::blitIntoTarget(const PreparedCopy& copy, const SDL_FRect& destination,
                                 bool opaque) {
    Uint32 format = 0;
    int targetW = 0, targetH = 0, w = 0, h = 0;
    if (SDL_QueryTexture(boundTarget, &format, nullptr, &targetW, &targetH) != 0 ||
        format != kTextureFormat || SDL_QueryTexture(copy.texture, nullptr, nullptr, &w, &h) != 0) {
        return false;
    }
    const PixelRect placed{static_cast<int>(std::lround(destination.x)),
                           static_cast<int>(std::lround(destination.y)), w, h};
    const PixelRect whole{0, 0, targetW, targetH};
    PixelRect area = placed.intersection(whole);
    if (clipActive) {
        area = area.intersection(activeClip);
    }
    if (area.empty()) {
        return true;
    }
    if (held.target != boundTarget || held.rect.intersection(area) != area) {
        settleHeld();
        // The whole clip is held: the next draws there (the rest of a pass's part) need no read.
        const PixelRect clip = clipActive ? activeClip.intersection(whole) : area;
        const PixelRect hold = std::int64_t{clip.w} * clip.h <= kHeldTexels ? clip : area;
        if (!holdTexels(hold, opaque && hold == area)) {
            return false;
        }
    }
    heldBlits.push_back(deferredBlit(copy, placed, area, opaque));
    return true;
}

bool SdlRenderer::holdTexels(const PixelRect& rect, bool overwritten) {
    held.settledTarget = nullptr;
    held.texels.resize(static_cast<std::size_t>(rect.w) * rect.h);
    const SDL_Rect part{rect.x, rect.y, rect.w, rect.h};
    // Reading flushes what SDL queued for the target; a write later flushes it too.
    if (!overwritten && SDL_RenderReadPixels(renderer, &part, kTextureFormat, held.texels.data(),
                                             rect.w * 4) != 0) {
        return false;
    }
    held.target = boundTarget;
    held.rect = rect;
    return true;
}

bool SdlRenderer::settleHeld() {
    if (!held.target) {
        return false;
    }
    drawHeldDeferred();
    SDL_RenderFlush(renderer); // what SDL queued for the target before the hold lands first
    const SDL_Rect part{held.rect.x, held.rect.y, held.rect.w, held.rect.h};
    const bool written =
        SDL_UpdateTexture(held.target, &part, held.texels.data(), held.rect.w * 4) == 0;
    if (!written) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot write a render target: %s",
                 SDL_GetError());
    }
    forgetHeld();
    return written;
}

void SdlRenderer::forgetHeld() {
    heldBlits.clear(); // they were to land in the texels forgotten
    held.target = nullptr;
    held.settledTarget = nullptr;
    if (static_cast<std::int64_t>(held.texels.capacity()) > kHeldTexels) {
        held.texels = {}; // a big picture's part, drawn once
    }
}

bool SdlRenderer::blitOntoScreen(const PreparedCopy& copy, const SDL_FRect& destination,
                                 bool opaque) {
    SDL_Surface* screen = screenForOwnLoops();
    if (!screen) {
        return false;
    }
    int w = 0, h = 0;
    if (SDL_QueryTexture(copy.texture, nullptr, nullptr, &w, &h) != 0) {
        return false;
    }
    const PixelRect placed{static_cast<int>(std::lround(destination.x)),
                           static_cast<int>(std::lround(destination.y)), w, h};
    PixelRect area = placed.intersection(PixelRect{0, 0, screen->w, screen->h});
    if (clipActive) {
        area = area.intersection(activeClip);
    }
    if (area.empty()) {
        return true;
    }
    deferredBlits.push_back(deferredBlit(copy, placed, area, opaque));
    return true;
}

SdlRenderer::DeferredBlit SdlRenderer::deferredBlit(const PreparedCopy& copy,
                                                    const PixelRect& placed, const PixelRect& area,
                                                    bool opaque) {
    DeferredBlit blit;
    blit.copy = copy.texture;
    blit.placed = placed;
    blit.area = area;
    blit.opaque = opaque;
    if (opaque) {
        blit.covers[0] = area;
    } else {
        auto placedPart = [&](PixelRect part) {
            part.x += placed.x;
            part.y += placed.y;
            return part.intersection(area);
        };
        blit.covers[0] = placedPart(copy.opaqueAcross);
        blit.covers[1] = placedPart(copy.opaqueDown);
    }
    return blit;
}

void SdlRenderer::cutOut(DeferredBlit& blit, const PixelRect& cover) {
    std::array<PixelRect, kBlitPieces> left;
    int count = 0;
    for (int i = 0; i < blit.pieceCount; ++i) {
        const PixelRect& piece = blit.pieces[static_cast<std::size_t>(i)];
        const PixelRect gone = piece.intersection(cover);
        if (gone.empty()) {
            if (count == kBlitPieces) {
                return;
            }
            left[static_cast<std::size_t>(count++)] = piece;
            continue;
        }
        // What is above, below, left and right of the covered part.
        const PixelRect around[] = {
            {piece.x, piece.y, piece.w, gone.y - piece.y},
            {piece.x, gone.bottom(), piece.w, piece.bottom() - gone.bottom()},
            {piece.x, gone.y, gone.x - piece.x, gone.h},
            {gone.right(), gone.y, piece.right() - gone.right(), gone.h},
        };
        for (const PixelRect& part : around) {
            if (part.empty()) {
                continue;
            }
            if (count == kBlitPieces) {
                return; // too many pieces: the cover is left out
            }
            left[static_cast<std::size_t>(count++)] = part;
        }
    }
    blit.pieces = left;
    blit.pieceCount = count;
}

void SdlRenderer::cutCovered(std::vector<DeferredBlit>& blits) {
    // Back to front: each blit keeps only what the opaque parts of the later ones leave of it,
    // in a few rectangles; a cover that would cut it into more is left out (drawn over instead).
    // The looks grow with the square of the blits: past a budget (a frame of the win's flying
    // cards, hundreds of blits) the earlier blits are drawn whole.
    coverScratch.clear();
    std::size_t looksLeft = kCoverLooks;
    for (auto blit = blits.rbegin(); blit != blits.rend(); ++blit) {
        blit->pieces[0] = blit->area;
        blit->pieceCount = 1;
        if (coverScratch.size() > looksLeft) {
            looksLeft = 0;
            continue;
        }
        looksLeft -= coverScratch.size();
        for (const PixelRect& cover : coverScratch) {
            if (blit->pieceCount == 0) {
                break;
            }
            if (cover.intersects(blit->area)) {
                cutOut(*blit, cover);
            }
        }
        // Its opaque texels are what its area shows, but where later blits cover them in turn.
        for (const PixelRect& cover : blit->covers) {
            if (!cover.empty()) {
                coverScratch.push_back(cover);
            }
        }
    }
}

void SdlRenderer::drawPieces(const DeferredBlit& blit, std::uint8_t* pixels, int pitch,
                             const PixelRect& frame, bool keepAlpha, bool onScreen) {
    void* texels = nullptr;
    int texelPitch = 0;
    if (SDL_LockTexture(blit.copy, nullptr, &texels, &texelPitch) != 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot read a copy: %s",
                 SDL_GetError());
        return;
    }
    for (int i = 0; i < blit.pieceCount; ++i) {
        const PixelRect& area = blit.pieces[static_cast<std::size_t>(i)];
        if (onScreen) {
            makePendingClears(&area);
        }
        const auto* from = static_cast<const std::uint8_t*>(texels) +
                           static_cast<std::ptrdiff_t>(area.y - blit.placed.y) * texelPitch +
                           static_cast<std::ptrdiff_t>(area.x - blit.placed.x) * 4;
        auto* into = pixels + static_cast<std::ptrdiff_t>(area.y - frame.y) * pitch +
                     static_cast<std::ptrdiff_t>(area.x - frame.x) * 4;
        if (blit.opaque) {
            copyOpaquePixels(from, texelPitch, into, pitch, area.w, area.h, keepAlpha);
        } else {
            blendPixels(from, texelPitch, into, pitch, area.w, area.h);
        }
    }
    SDL_UnlockTexture(blit.copy);
}

void SdlRenderer::drawDeferred() {
    if (deferredBlits.empty()) {
        return;
    }
    cutCovered(deferredBlits);
    SDL_Surface* screen = screenForOwnLoops();
    if (!screen || (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)) {
        deferredBlits.clear(); // the screen changed under the frame; the next one is whole
        return;
    }
    SDL_RenderFlush(renderer); // what SDL queued lands first
    const bool keepAlpha = screen->format->format == SDL_PIXELFORMAT_ARGB8888;
    for (const DeferredBlit& blit : deferredBlits) {
        if (blit.opaque) {
            // Clears this copy covers wholly are overwritten anyway, by it or the blits over it.
            std::erase_if(pendingClears, [&blit](const PendingClear& clear) {
                return clear.rect.intersection(blit.area) == clear.rect;
            });
        }
        if (blit.pieceCount > 0) {
            drawPieces(blit, static_cast<std::uint8_t*>(screen->pixels), screen->pitch,
                       PixelRect{0, 0, screen->w, screen->h}, keepAlpha, true);
        }
    }
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
    deferredBlits.clear();
}

void SdlRenderer::drawHeldDeferred() {
    if (heldBlits.empty()) {
        return;
    }
    cutCovered(heldBlits);
    for (const DeferredBlit& blit : heldBlits) {
        if (blit.pieceCount > 0) {
            drawPieces(blit, reinterpret_cast<std::uint8_t*>(held.texels.data()), held.rect.w * 4,
                       held.rect, true, false);
        }
    }
    heldBlits.clear();
}

bool SdlRenderer::tintIntoCopy(SDL_Texture* copy, const PreparedKey& key, const PixelRect& part) {
    const SDL_Rect into{part.x - key.x, part.y - key.y, part.w, part.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy, &into, &pixels, &pitch) != 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot lock a tinted copy: %s",
                 SDL_GetError());
        return false;
    }
    if (held.settledTarget == key.texture && held.settledVersion == key.version &&
        held.rect.intersection(part) == part) {
        // The pass just written back holds these texels still: tinted from there, unread.
        const int heldPitch = held.rect.w * 4;
        const auto* from = reinterpret_cast<const std::uint8_t*>(held.texels.data()) +
                           static_cast<std::ptrdiff_t>(part.y - held.rect.y) * heldPitch +
                           static_cast<std::ptrdiff_t>(part.x - held.rect.x) * 4;
        tintPixels(from, heldPitch, static_cast<std::uint8_t*>(pixels), pitch, part.w, part.h,
                   key.color);
        SDL_UnlockTexture(copy);
        return true;
    }
    bool read = false;
    {
        const TargetDetour detour(renderer, key.texture);
        const SDL_Rect from{part.x, part.y, part.w, part.h};
        read = SDL_RenderReadPixels(renderer, &from, kTextureFormat, pixels, pitch) == 0;
    }
    if (read) {
        auto* texels = static_cast<std::uint8_t*>(pixels);
        tintPixels(texels, pitch, texels, pitch, part.w, part.h, key.color);
    } else {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot read a render target: %s",
                 SDL_GetError());
    }
    SDL_UnlockTexture(copy);
    return read;
}

void SdlRenderer::dropPreparedCopies(SDL_Texture* source) {
    const auto filed = preparedBySource.find(source);
    if (filed == preparedBySource.end()) {
        return;
    }
    for (const PreparedKey& key : std::exchange(filed->second, {})) {
        if (auto it = preparedCopies.find(key); it != preparedCopies.end()) {
            SDL_DestroyTexture(it->second.texture);
            preparedBytes -= it->second.bytes;
            preparedCopies.erase(it);
        }
    }
    preparedBySource.erase(source);
}

SdlRenderer::PreparedCopy* SdlRenderer::filePreparedCopy(const PreparedKey& key,
                                                         const PreparedCopy& copy) {
    const auto [it, filed] = preparedCopies.emplace(key, copy);
    if (filed) {
        preparedBySource[key.texture].push_back(key);
    }
    return &it->second;
}

SdlRenderer::PreparedCopies::iterator SdlRenderer::unfilePreparedCopy(PreparedCopies::iterator it) {
    if (auto filed = preparedBySource.find(it->first.texture); filed != preparedBySource.end()) {
        std::vector<PreparedKey>& keys = filed->second;
        if (auto key = std::find(keys.begin(), keys.end(), it->first); key != keys.end()) {
            *key = keys.back();
            keys.pop_back();
        }
        if (keys.empty()) {
            preparedBySource.erase(filed);
        }
    }
    return preparedCopies.erase(it);
}

void SdlRenderer::bindTarget(void* handle) {
    // A pass ends here: its last part's texels, written back, stay as they are in the target
    // until it is bound again.
    SDL_Texture* const wasHeld = held.target;
    if (settleHeld() && !held.texels.empty()) {
        held.settledTarget = wasHeld;
        held.settledVersion = targetVersions[wasHeld];
    }
    boundTarget = asTexture(handle);
    if (handle) {
        const std::uint64_t version = ++targetVersions[asTexture(handle)]; // may change from here
        std::vector<DrawnArea>& history = targetDrawn[asTexture(handle)];
        constexpr std::size_t kKeptVersions = 8;
        if (history.size() >= kKeptVersions) {
            history.erase(history.begin());
        }
        history.push_back({version, PixelRect{}, false});
    }
    if (SDL_SetRenderTarget(renderer, asTexture(handle)) != 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot bind a target: %s",
                 SDL_GetError());
    }
}

void SdlRenderer::clearTarget(Color4B color) {
    if (boundTarget && boundTarget == held.target) {
        forgetHeld(); // all of it is cleared
    }
    if (boundTarget) {
        const bool wasClipped = clipActive;
        clipActive = false;
        noteTargetDrawn(); // all of it
        clipActive = wasClipped;
    } else {
        deferredBlits.clear(); // this clear covers them
        pendingClears.clear();
    }
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer);
}

void SdlRenderer::applyClip(const DeviceRect* rect) {
    clipActive = rect != nullptr;
    if (!rect) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    const SDL_Rect clip{static_cast<int>(rect->x), static_cast<int>(rect->y),
                        static_cast<int>(rect->w), static_cast<int>(rect->h)};
    activeClip = {clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(renderer, &clip);
}

void SdlRenderer::noteTargetDrawn() {
    if (!boundTarget) {
        return;
    }
    auto it = targetDrawn.find(boundTarget);
    if (it == targetDrawn.end() || it->second.empty()) {
        return;
    }
    DrawnArea& area = it->second.back();
    if (!clipActive) {
        area.whole = true;
    } else {
        area.box = area.box.united(activeClip);
    }
}

const SdlRenderer::PreparedCopy* SdlRenderer::refreshedCopy(const PreparedKey& key) {
    if (key.width != key.w || key.height != key.h) {
        return nullptr; // a scaled copy filters across the edges of what changed
    }
    const auto history = targetDrawn.find(key.texture);
    if (history == targetDrawn.end()) {
        return nullptr;
    }
    // The newest earlier copy of the same part, tint and size.
    const auto filed = preparedBySource.find(key.texture);
    if (filed == preparedBySource.end()) {
        return nullptr;
    }
    const PreparedKey* olderKey = nullptr;
    for (const PreparedKey& candidate : filed->second) {
        PreparedKey same = candidate;
        same.version = key.version;
        if (same == key && candidate.version < key.version &&
            (!olderKey || candidate.version > olderKey->version)) {
            olderKey = &candidate;
        }
    }
    if (!olderKey) {
        return nullptr;
    }
    const auto older = preparedCopies.find(*olderKey);
    if (older == preparedCopies.end()) {
        return nullptr;
    }
    PixelRect changed;
    for (std::uint64_t v = older->first.version + 1; v <= key.version; ++v) {
        const auto area = std::find_if(history->second.begin(), history->second.end(),
                                       [v](const DrawnArea& a) { return a.version == v; });
        if (area == history->second.end() || area->whole) {
            return nullptr;
        }
        changed = changed.united(area->box);
    }
    const PixelRect inside = changed.intersection(PixelRect{key.x, key.y, key.w, key.h});
    PreparedCopy copy = older->second;
    // The blits put off that read it are made before its texels change.
    auto readsCopy = [&copy](const DeferredBlit& blit) { return blit.copy == copy.texture; };
    if (std::any_of(deferredBlits.begin(), deferredBlits.end(), readsCopy)) {
        drawDeferred();
    }
    if (std::any_of(heldBlits.begin(), heldBlits.end(), readsCopy)) {
        drawHeldDeferred();
    }
    unfilePreparedCopy(older);
    if (!inside.empty() && copy.tintedHere) {
        if (!tintIntoCopy(copy.texture, key, inside)) {
            SDL_DestroyTexture(copy.texture);
            preparedBytes -= copy.bytes;
            return nullptr;
        }
    } else if (!inside.empty()) {
        const SDL_Rect src{inside.x, inside.y, inside.w, inside.h};
        const TargetDetour detour(renderer, copy.texture);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetTextureColorMod(key.texture, key.color.r, key.color.g, key.color.b);
        SDL_SetTextureAlphaMod(key.texture, key.color.a);
        SDL_SetTextureBlendMode(key.texture, SDL_BLENDMODE_NONE);
        const SDL_Rect dst{src.x - key.x, src.y - key.y, src.w, src.h};
        SDL_RenderCopy(renderer, key.texture, &src, &dst);
    }
    copy.lastUsed = frameNumber;
    return filePreparedCopy(key, copy);
}

void SdlRenderer::copyQuad(void* handle, const Rect& source, const DeviceRect& destination,
                           bool flipX, bool flipY, bool quarterTurn, Color4B color, BlendMode blend,
                           bool opaque) {
    noteTargetDrawn();
    SDL_Texture* t = asTexture(handle);
    if (t == held.target) {
        settleHeld(); // read below, by SDL or for a prepared copy
    }
    const SDL_Rect src = toTexelRect(source);
    const SDL_Rect* from = &src;
    // A quarter-turned rectangle is turned about its centre after this, so only upright ones snap.
    const SDL_FRect dst =
        quarterTurn ? SDL_FRect{destination.x, destination.y, destination.w, destination.h}
                    : snapToPixels(destination);
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    const int width = static_cast<int>(std::lround(dst.w));
    const int height = static_cast<int>(std::lround(dst.h));
    const bool tinted = color != Color4B::WHITE;
    const PreparedCopy* readable = nullptr;
    if (software && flip == 0 && !quarterTurn && (tinted || width != src.w || height != src.h) &&
        width > 0 && height > 0 && width <= 4096 && height <= 4096) {
        auto version = targetVersions.find(t);
        const PreparedKey key{t,     version == targetVersions.end() ? 0 : version->second,
                              src.x, src.y,
                              src.w, src.h,
                              width, height,
                              color};
        if (const PreparedCopy* copy = preparedCopy(key)) {
            t = copy->texture;
            from = nullptr;
            color = Color4B::WHITE;
            readable = copy->readable ? copy : nullptr;
        }
    }
    if (readable && (opaque || blend == BlendMode::Normal) &&
        (boundTarget ? blitIntoTarget(*readable, dst, opaque)
                     : blitOntoScreen(*readable, dst, opaque))) {
        return;
    }
    if (!boundTarget) {
        drawDeferred();
        makePendingClears();
    } else if (boundTarget == held.target) {
        settleHeld(); // SDL draws there next
    }
    SDL_SetTextureColorMod(t, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t, color.a);
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : toSdl(blend));
    if (flip == 0 && !quarterTurn) {
        SDL_RenderCopyF(renderer, t, from, &dst);
        return;
    }
    // SDL flips first and then turns clockwise about the rectangle's centre, as asked.
    SDL_RenderCopyExF(renderer, t, from, &dst, quarterTurn ? 90.0 : 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderer::drawMesh(void* handle, const DeviceVertex* vertices, int vertexCount,
                           const int* indices, int indexCount, BlendMode blend) {
    noteTargetDrawn();
    SDL_Texture* t = asTexture(handle);
    if (!boundTarget) {
        drawDeferred();
        makePendingClears();
    }
    if (held.target && (held.target == boundTarget || held.target == t)) {
        settleHeld();
    }
    if (t) {
        // The vertex colours carry the tint here.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, toSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer, toSdl(blend));
    }
    std::vector<SDL_Vertex> sdlVertices(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const DeviceVertex& v = vertices[i];
        sdlVertices[i] = {{v.x, v.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.u, v.v}};
    }
    SDL_RenderGeometry(renderer, t, sdlVertices.data(), vertexCount, indices, indexCount);
}

void SdlRenderer::fillQuad(const DeviceRect& rect, Color4B color, BlendMode blend) {
    noteTargetDrawn();
    if (!boundTarget) {
        drawDeferred();
        makePendingClears();
    } else if (boundTarget == held.target) {
        settleHeld();
    }
    SDL_SetRenderDrawBlendMode(renderer, toSdl(blend));
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    const SDL_FRect r = snapToPixels(rect);
    SDL_RenderFillRectF(renderer, &r);
}

void SdlRenderer::clearArea(const PixelRect& rect, Color4B color) {
    if (boundTarget) {
        // The clear ignores the clip: what it covers is what changed.
        const bool wasClipped = clipActive;
        const PixelRect wasClip = activeClip;
        clipActive = true;
        activeClip = {rect.x, rect.y, rect.w, rect.h};
        noteTargetDrawn();
        clipActive = wasClipped;
        activeClip = wasClip;
        int w = 0, h = 0;
        Uint32 format = 0;
        if (SDL_QueryTexture(boundTarget, &format, nullptr, &w, &h) == 0 &&
            format == kTextureFormat) {
            // Held filled, as SDL's fill would leave it: the draws that follow in this part then
            // blend there with no read of the target.
            settleHeld();
            const PixelRect area = rect.intersection(PixelRect{0, 0, w, h});
            if (std::int64_t{area.w} * area.h <= kHeldTexels) {
                held.settledTarget = nullptr;
                if (!area.empty()) {
                    held.target = boundTarget;
                    held.rect = area;
                    held.texels.assign(static_cast<std::size_t>(area.w) * area.h,
                                       (std::uint32_t{color.a} << 24) |
                                           (std::uint32_t{color.r} << 16) |
                                           (std::uint32_t{color.g} << 8) | color.b);
                }
                return;
            }
        }
        if (boundTarget == held.target) {
            settleHeld();
        }
    } else {
        drawDeferred(); // the blits put off land under the clear
        if (screenForOwnLoops()) {
            // As SDL would fill it: inside the clip. Put-off clears never overlap, so the order
            // in which they are made cannot matter.
            const PixelRect area = clipActive ? rect.intersection(activeClip) : rect;
            makePendingClears(&area);
            pendingClears.push_back({area, color});
            return;
        }
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    const SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRect(renderer, &r);
}

bool SdlRenderer::readTargetPixels(Image& out) {
    drawDeferred();
    makePendingClears();
    settleHeld();
    int w = 0, h = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer)) {
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    } else {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    }
    if (w <= 0 || h <= 0) {
        return false;
    }
    Image image(w, h);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                             w * 4) != 0) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlRenderer: cannot read pixels: %s",
                 SDL_GetError());
        return false;
    }
    out = std::move(image);
    return true;
}

void SdlRenderer::flush() {
    drawDeferred();
    makePendingClears();
    settleHeld();
    SDL_RenderFlush(renderer);
    ++frameNumber;
    for (auto it = preparedCopies.begin(); it != preparedCopies.end();) {
        // A render target's copy is superseded at its next pass; a picture's comes back, and a
        // moving card's size changes by a pixel from frame to frame with the rounding of its
        // edges, so its few sizes are kept for a while rather than scaled anew.
        const std::uint64_t kept =
            it->second.ofTarget || it->second.bytes > kKeptCopyBytes ? 2 : kPictureCopyFrames;
        if (it->second.lastUsed + kept < frameNumber) {
            SDL_DestroyTexture(it->second.texture);
            preparedBytes -= it->second.bytes;
            it = unfilePreparedCopy(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::sdl
