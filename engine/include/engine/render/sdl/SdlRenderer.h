#pragma once

#include "engine/render/Renderer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct SDL_FRect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine::sdl {

class X11Present;

// The renderer over SDL_Renderer. Three kinds:
//  - a software window renderer (the default): SDL's software renderer drawing straight into the
//    window's surface, no GL context at all; `present` hands only the damaged rectangles of the
//    last frame to the window system (SDL_UpdateWindowSurfaceRects; a small one on X11 as image
//    requests it does not wait for);
//  - a GPU window renderer: whatever accelerated renderer SDL picks (OpenGL), for machines where
//    a GPU pays. Its back buffer is lost at every present, so its frames are always whole;
//  - a headless one: SDL's software renderer on an ARGB8888 surface of its own, which needs no
//    video subsystem at all (tests, screenshots, the headless desktop run).
// Axis-aligned quads go through SDL_RenderCopyF / SDL_RenderCopyExF (fast, also on the software
// renderer); only rotated or skewed ones and triangle batches use SDL_RenderGeometry. Tint and
// opacity are the texture's colour and alpha modulation.
class SdlRenderer : public Renderer {
public:
    enum class WindowBackend { Software, Gpu };
    // Null (logged) when SDL cannot make a renderer for the window. The window is not owned and
    // must outlive the renderer; for the software kind it must not be an OpenGL window.
    static std::unique_ptr<SdlRenderer>
    createForWindow(SDL_Window* window, WindowBackend backend = WindowBackend::Software,
                    bool vsync = false);
    // Null (logged) for a non-positive size or when SDL refuses.
    static std::unique_ptr<SdlRenderer> createHeadless(int width, int height);
    ~SdlRenderer() override;

    SDL_Renderer* getSdlRenderer() const { return renderer; } // owned by this object
    // SDL's name of the driver in use ("software", "opengl", ...).
    const char* getDriverName() const;
    bool isHeadless() const { return surface != nullptr; }
    // The scaled or tinted copies of pictures and render targets held now (see PreparedKey).
    std::size_t getPreparedCopyCount() const { return preparedCopies.size(); }

    void present() override;
    bool keepsPicture() const override { return software; }
    Size getOutputSize() const override;

protected:
    void* createHandle(Texture2D& texture) override;
    void destroyHandle(void* handle) override;
    void bindTarget(void* handle) override;
    void clearTarget(Color4B color) override;
    void applyClip(const DeviceRect* rect) override;
    void copyQuad(void* handle, const Rect& source, const DeviceRect& destination, bool flipX,
                  bool flipY, bool quarterTurn, Color4B color, BlendMode blend,
                  bool opaque) override;
    void drawMesh(void* handle, const DeviceVertex* vertices, int vertexCount, const int* indices,
                  int indexCount, BlendMode blend) override;
    void fillQuad(const DeviceRect& rect, Color4B color, BlendMode blend) override;
    void clearArea(const PixelRect& rect, Color4B color) override;
    bool readTargetPixels(Image& out) override;
    void flush() override;

private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window);

    // SDL's software renderer has fast unscaled, untinted blits, but blends scaled or tinted
    // copies texel by texel in generic code (a full-screen shadow tinted at opacity 70 costs
    // fifteen times an untinted one), and stretches a picture that overhangs the target through
    // a temporary surface. A picture drawn the same way frame after frame (a card at the table's
    // scale, the covering background, a shadow layer's texture) is therefore prepared once: scaled
    // and tinted into a texture of its own, which is then blended plain. A render target's copies
    // are keyed by how often it was drawn into and dropped when unused for two frames; a
    // picture's of card size are kept a second, bigger ones two frames.
    struct PreparedKey {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;      // of the source's picture
        int x = 0, y = 0, w = 0, h = 0; // source texels
        int width = 0, height = 0;      // drawn size in device pixels
        Color4B color;                  // tint and opacity baked in
        bool operator==(const PreparedKey&) const = default;
    };
    struct PreparedKeyHash {
        std::size_t operator()(const PreparedKey& k) const;
    };
    struct PreparedCopy {
        SDL_Texture* texture = nullptr; // owned
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0; // frame number
        bool tintedHere = false;    // a streaming copy of a render target, tinted by `tintPixels`
        bool readable = false;      // a streaming copy whose texels `blitOntoScreen` reads
        bool ofTarget = false;      // of a render target's picture (superseded at its next pass)
        // Of a readable picture's copy: two rectangles of its texels that are all opaque, one as
        // wide as it comes and one as tall (see `findOpaqueBands`).
        PixelRect opaqueAcross;
        PixelRect opaqueDown;
    };
    using PreparedCopies = std::unordered_map<PreparedKey, PreparedCopy, PreparedKeyHash>;
    // Null when the copy cannot be made (the caller then draws as SDL does).
    const PreparedCopy* preparedCopy(const PreparedKey& key);
    // Brings an unscaled copy of an earlier picture of a render target up to `key`'s picture by
    // copying only the texels drawn since (a shadow pass redraws a few cards, not the screen).
    const PreparedCopy* refreshedCopy(const PreparedKey& key);
    // A streaming texture with the texels of the render target `target` (w x h), readable by
    // `blitOntoScreen`; null (logged) when SDL cannot make or read it.
    SDL_Texture* readableCopyOf(SDL_Texture* target, int w, int h);
    // Blends (or, `opaque`, copies) the readable copy unscaled at `destination` onto the screen
    // inside the active clip by our own loops (`blendPixels`), which give SDL's bytes at a
    // fraction of its blit's cost. False, with nothing drawn, where the screen's pixel format is
    // not one those loops know. The blend is put off until the frame's next draw of another kind
    // (`drawDeferred`).
    bool blitOntoScreen(const PreparedCopy& copy, const SDL_FRect& destination, bool opaque);
    // The same into the bound render target, whose texels SDL keeps to itself: the part the copy
    // covers is held (read once), blended here until the hold is written back, two plain row
    // copies around a loop that is several times quicker than SDL's blit. False, with nothing
    // drawn, where SDL refuses. The blend is put off until then (`drawHeldDeferred`).
    bool blitIntoTarget(const PreparedCopy& copy, const SDL_FRect& destination, bool opaque);
    // Makes the blits put off so far onto the screen, or into the held texels, in order, each
    // without the parts that later ones cover with opaque texels: a tableau pile's cards then
    // cost about one card's pixels, not one for each card. What those parts show is the later
    // blit's texels either way.
    void drawDeferred();
    void drawHeldDeferred();
    // Reads `part` (source texels) of the render target `key.texture` straight into the streaming
    // `copy` and tints it there: a plain read and one tight loop instead of SDL's generic
    // modulating blit. False (logged) when SDL cannot read or lock.
    bool tintIntoCopy(SDL_Texture* copy, const PreparedKey& key, const PixelRect& part);
    void dropPreparedCopies(SDL_Texture* source);
    // Holds `rect` of the bound target, read from it unless `overwritten` (every texel is about
    // to be replaced); false (nothing held) when SDL cannot read it.
    bool holdTexels(const PixelRect& rect, bool overwritten);
    // Writes the held texels back to their target and holds none (true when written); holds
    // none, writing nothing.
    bool settleHeld();
    void forgetHeld();
    // Files a new copy in `preparedCopies` and under its source; takes one out of both (its
    // texture and bytes are the caller's), giving the next entry.
    PreparedCopy* filePreparedCopy(const PreparedKey& key, const PreparedCopy& copy);
    PreparedCopies::iterator unfilePreparedCopy(PreparedCopies::iterator it);
    // Notes that a draw touched the bound render target inside the active clip.
    void noteTargetDrawn();
    // The screen clears put off so far (those meeting `touched`, or all), made now: before
    // anything else draws there.
    void makePendingClears(const PixelRect* touched = nullptr);
    // The screen surface our loops can draw on, or null (a format they do not know).
    SDL_Surface* screenForOwnLoops() const;

    SDL_Renderer* renderer = nullptr; // owned
    SDL_Surface* surface = nullptr;   // owned; headless only
    SDL_Window* window = nullptr;     // not owned; window kinds only
    std::unique_ptr<X11Present> x11;  // the software kind's present on an X11 window
    bool software = false;
    // SDL's software renderer hands out a streaming texture's own texels when it is locked; checked
    // once with a probe texture, as SDL promises only that writes through a lock land.
    bool readsStreamingTexels = false;
    PreparedCopies preparedCopies;
    // The keys of `preparedCopies` by their source, so that dropping or refreshing a source's
    // copies does not walk every copy (a still table keeps a hundred of them for a minute).
    std::unordered_map<SDL_Texture*, std::vector<PreparedKey>> preparedBySource;
    std::size_t preparedBytes = 0;
    std::unordered_map<SDL_Texture*, std::uint64_t> targetVersions; // bumped at every bind
    // Per render target, the texels drawn in each of its last few versions (by version); a
    // version missing here counts as wholly drawn.
    struct DrawnArea {
        std::uint64_t version = 0;
        PixelRect box;
        bool whole = false;
    };
    std::unordered_map<SDL_Texture*, std::vector<DrawnArea>> targetDrawn;
    // A damaged frame clears its rectangles and then, mostly, covers them with an opaque
    // background: a clear of the screen waits until something else draws there, and one that the
    // opaque copy covers wholly is never made. Rectangles already cut by the clip of their time.
    struct PendingClear {
        PixelRect rect;
        Color4B color;
    };
    std::vector<PendingClear> pendingClears;
    // Texels of one rectangle of a render target, held here between our own draws into it: a
    // shadow pass clears a part of its layer and blends a few cards there, which then costs no
    // read and one write back instead of a read and a write a card. Written back (`settleHeld`)
    // before SDL draws into that target, reads it, or binds another.
    struct HeldTexels {
        SDL_Texture* target = nullptr; // not owned; null while none are held
        PixelRect rect;
        std::vector<std::uint32_t> texels; // rect.w x rect.h, rows from the top
        // Written back as a pass ended, the texels are still those of `rect` of this target
        // (not owned) at this version, until the next hold: the shadow's tinted copy is
        // refreshed from them without reading the target again.
        SDL_Texture* settledTarget = nullptr;
        std::uint64_t settledVersion = 0;
    };
    HeldTexels held;
    // A blit put off by `blitOntoScreen` or `blitIntoTarget`. It may be cut into this many
    // pieces: a card under the next one of its pile keeps its top and the two filtered edges
    // beside it.
    static constexpr int kBlitPieces = 6;
    struct DeferredBlit {
        SDL_Texture* copy = nullptr; // a readable prepared copy, not owned
        PixelRect placed;            // where the whole copy lands
        PixelRect area;              // what it draws: `placed` cut by the screen and the clip
        bool opaque = false;         // copied, not blended
        // Pixels of `area` it leaves with its own opaque texels, whatever lay there.
        std::array<PixelRect, 2> covers;
        // What is left of `area` to draw once later blits' covers are cut out (`drawDeferred`).
        std::array<PixelRect, kBlitPieces> pieces;
        int pieceCount = 0;
    };
    // `area` (inside `placed`) of the copy, with the copy's opaque bands as its covers.
    static DeferredBlit deferredBlit(const PreparedCopy& copy, const PixelRect& placed,
                                     const PixelRect& area, bool opaque);
    // Takes `cover` out of the blit's pieces, unless that leaves more than kBlitPieces of them.
    static void cutOut(DeferredBlit& blit, const PixelRect& cover);
    // Sets each blit's pieces: its area less the covers of the blits after it.
    void cutCovered(std::vector<DeferredBlit>& blits);
    // Draws the blit's pieces into `pixels` (`pitch` bytes a row), whose first texel is the top
    // left of `frame`; on the screen, the clears put off under each piece are made first.
    void drawPieces(const DeferredBlit& blit, std::uint8_t* pixels, int pitch,
                    const PixelRect& frame, bool keepAlpha, bool onScreen);
    std::vector<DeferredBlit> deferredBlits; // onto the screen
    std::vector<DeferredBlit> heldBlits;     // into `held`
    std::vector<PixelRect> coverScratch;     // of `cutCovered`, kept for its memory
    SDL_Texture* boundTarget = nullptr;      // not owned
    PixelRect activeClip;
    bool clipActive = false;
    std::uint64_t frameNumber = 0;
};

} // namespace engine::sdl
