#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/DamageRegion.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace engine {

class Texture2D;

// Where nodes draw. Everything handed in is in scene units (y up) with a model-view transform;
// the renderer maps scene units to the pixels of the current target: on the screen through the
// view scale (frame pixels per scene unit, set by the host from the view's design-to-frame
// scale), in a render target one texel per scene unit. Both put scene (0, 0) at the bottom-left
// pixel corner.
//
// This class holds what every back end shares (the frame, the stacks of targets and clip
// rectangles, the mapping, texture bookkeeping); a back end (SdlRenderer) supplies the device
// calls below, in device pixels with y down. Main thread only.
//
// Damage: a frame may redraw only parts of the screen (`beginFrame` with a region). Those parts
// are cleared, every draw to the screen is issued once for each part it meets, clipped to it,
// and the rest of the screen keeps the last frame's picture. Which parts changed is found by a
// measuring pass before the frame (`beginMeasure`): the scene is visited as for drawing, but
// draw calls only report the device box they would cover, and nodes report their changes.
class Renderer {
public:
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer();

    // A frame on the screen: no target, no clipping, the whole output cleared.
    void beginFrame(const Color4B& clearColor);
    // A frame that redraws only the parts of `damage` (device pixels of the screen; an empty
    // region redraws the whole output). The parts are cleared, draws to the screen are clipped
    // to them, and the screen keeps its picture elsewhere.
    void beginFrame(const Color4B& clearColor, const DamageRegion& damage);
    // Ends the frame's drawing; the picture can then be read back and presented. Targets or clip
    // rectangles still open are a programming error (asserted, then closed).
    void endFrame();
    // Shows the finished frame, only the parts it redrew (a window back end); nothing for an
    // off-screen one.
    virtual void present() {}
    // Between beginFrame and endFrame.
    bool isInFrame() const { return inFrame; }
    // The parts the last frame redrew; empty when it redrew the whole output.
    const std::vector<PixelRect>& getFrameDamage() const { return frameDamage; }
    // Whether the screen keeps its picture from one frame to the next, so that a frame may redraw
    // only what changed. A GPU window's back buffer does not: every frame there is whole.
    virtual bool keepsPicture() const { return true; }
    // The whole screen in device pixels.
    PixelRect getOutputRect() const;

    // What a measuring pass collects; nodes read and fill it through `getScreenMeasure`.
    struct Measure {
        DamageRegion* damage = nullptr; // where changes are reported; not owned
        PixelRect* box = nullptr;       // draws to the screen are united here; not owned
        bool inheritedChange = false;   // an ancestor changed: the whole subtree counts as changed
        bool wholeFrame = false;        // the frame after the pass redraws the whole screen
        std::uint64_t serial = 0;       // counts the passes of this renderer
    };
    // A pass that draws nothing: draw calls to the screen unite their device box (clipped) into
    // `Measure::box`, and changes go into `damage`. Targets and clips work as in a frame, so
    // boxes come out exactly as drawing would cover them. `endMeasure` runs the work that nodes
    // put off until every node was measured (`afterMeasure`), in the order it was put off.
    void beginMeasure(DamageRegion& damage, bool wholeFrame = false);
    void endMeasure();
    bool isMeasuring() const { return measuring; }
    // The pass's state while it visits the screen (no render target open); null otherwise.
    Measure* getScreenMeasure() { return measuring && targets.size() == 1 ? &measure : nullptr; }
    // The serial of the last pass begun.
    std::uint64_t getMeasureSerial() const { return measure.serial; }
    // The serial of the pass that ended just before this frame began; 0 when none did, so that
    // nodes' boxes may be older than the scene drawn.
    std::uint64_t getFrameMeasureSerial() const { return frameMeasureSerial; }
    void afterMeasure(std::function<void()> work);
    // Scene units to the whole device pixels of the screen that hold them, and back.
    PixelRect sceneToScreen(const Rect& sceneRect) const;
    Rect screenToScene(const PixelRect& pixels) const;

    // Frame pixels per scene unit, and where scene (0, 0) lands in the frame (pixels from its
    // lower-left corner): the view's scale factors and viewport origin.
    void setViewScale(float scaleX, float scaleY);
    float getViewScaleX() const { return viewScaleX; }
    float getViewScaleY() const { return viewScaleY; }
    void setViewOrigin(const Vec2& pixels);
    const Vec2& getViewOrigin() const { return viewOrigin; }
    // The screen's size in device pixels.
    virtual Size getOutputSize() const = 0;

    // Draws the quad's texture part. Axis-aligned transforms (scaling and flips allowed) take the
    // device's fast copy; rotated or skewed ones become two textured triangles.
    void drawTexturedQuad(const TexturedQuad& quad);
    // A rectangle of one colour (its alpha is the opacity).
    void drawColorQuad(const Rect& destination, const AffineTransform& transform, Color4B color,
                       BlendMode blend = BlendMode::Normal);
    // A batch of triangles, three indices each, from one texture (or none: vertex colours only).
    void drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                       const int* indices, std::size_t indexCount, const AffineTransform& transform,
                       BlendMode blend = BlendMode::Normal);

    // Clipping, in scene units of the current target. A pushed rectangle is intersected with the
    // active one, so nested clips only ever shrink (to nothing when they do not meet: then
    // nothing is drawn until the pop); a pop restores the enclosing one.
    void pushScissor(const Rect& sceneRect);
    void popScissor();
    bool isScissorEnabled() const;
    // The active clip rectangle; the zero rectangle when clipping is off.
    Rect getScissorRect() const;
    // Sets every pixel of the active clip rectangle (the whole current target when clipping is
    // off) to `color`, blending nothing.
    void clear(const Color4B& color);

    // Drawing into a texture made by Texture2D::createRenderTarget. Targets nest: ending one
    // goes back to the enclosing target (or the screen) with its clipping. Clipping starts off
    // inside a target. Without a clear colour the target keeps its picture.
    void beginRenderTarget(Texture2D* target);
    void beginRenderTarget(Texture2D* target, const Color4B& clearColor);
    void endRenderTarget();
    Texture2D* getRenderTarget() const; // null while drawing to the screen; not owned

    // The current target's pixels (the screen's when no target is open), top row first.
    Image readPixels();

    // Quads and triangle batches sent to the device since the frame began (statistics, tests).
    std::uint64_t getDrawCallCount() const { return drawCalls; }

    // Frees the device copy of a texture; called by the texture when it goes away.
    void releaseTexture(Texture2D& texture);

protected:
    Renderer() = default;

    // A rectangle in device pixels of the current target, y down.
    struct DeviceRect {
        float x = 0, y = 0, w = 0, h = 0;
    };
    struct DeviceVertex {
        float x = 0, y = 0; // device pixels, y down
        Color4B color;
        float u = 0, v = 0;
    };

    // Uploads the texture's pixels, or makes a render target (cleared to transparent). Null when
    // the device refuses (the texture is then not drawn).
    virtual void* createHandle(Texture2D& texture) = 0;
    virtual void destroyHandle(void* handle) = 0;
    // Binds a render target's handle, or the screen for null.
    virtual void bindTarget(void* handle) = 0;
    // Clears the whole bound target, whatever the clip.
    virtual void clearTarget(Color4B color) = 0;
    virtual void applyClip(const DeviceRect* rect) = 0; // null: off
    // Copies `source` (texels) to `destination` (device pixels), flipped first, then, with
    // `quarterTurn`, turned 90 degrees clockwise about the destination's centre: the picture then
    // covers the destination's size with width and height swapped. `opaque`: opaque texels, full
    // opacity and normal blending, so the texels may simply replace what is there.
    virtual void copyQuad(void* handle, const Rect& source, const DeviceRect& destination,
                          bool flipX, bool flipY, bool quarterTurn, Color4B color, BlendMode blend,
                          bool opaque) = 0;
    virtual void drawMesh(void* handle, const DeviceVertex* vertices, int vertexCount,
                          const int* indices, int indexCount, BlendMode blend) = 0;
    virtual void fillQuad(const DeviceRect& rect, Color4B color, BlendMode blend) = 0;
    // Sets the rectangle's pixels (whole pixels) of the bound target to `color`, ignoring the clip.
    virtual void clearArea(const PixelRect& rect, Color4B color) = 0;
    virtual bool readTargetPixels(Image& out) = 0;
    // Sends queued device work on its way (end of a frame).
    virtual void flush() {}

    // Frees every device copy; a back end calls this in its destructor, before its device goes.
    void releaseAllTextures();

private:
    struct TargetState {
        Texture2D* texture = nullptr; // null: the screen; retained while open
        bool usable = true;           // false when the device could not make the target
        std::vector<Rect> scissors;   // effective (already intersected) rectangles
        bool clipEmpty = false;       // the active clip covers no device pixel
        PixelRect deviceClip;         // the active clip in device pixels, while `clipped`
        bool clipped = false;
    };
    struct Mapping {
        float scaleX = 1, scaleY = 1;
        float originX = 0, originY = 0; // device pixels of scene (0, 0), from the bottom
        float height = 0;               // of the target, in device pixels
    };

    void* handleFor(Texture2D& texture);
    Mapping currentMapping() const;
    Mapping screenMapping() const;
    // Sends one draw covering `box` (device pixels) to the device: once per damaged part it meets
    // in a partial frame, into the measure while measuring.
    template <typename Draw>
    void issue(const PixelRect& box, Draw&& draw);
    void restoreClip();
    Vec2 toDevice(const Mapping& m, Vec2 scenePoint) const {
        return {m.originX + scenePoint.x * m.scaleX,
                m.height - (m.originY + scenePoint.y * m.scaleY)};
    }
    // False while nothing may be drawn (a clip that met nothing, an unusable target).
    bool canDraw() const;
    void reapplyClip();
    void openTarget(Texture2D* target, const Color4B* clearColor);

    float viewScaleX = 1;
    float viewScaleY = 1;
    Vec2 viewOrigin;
    mutable Size cachedOutputSize;
    mutable bool outputSizeKnown = false;
    bool inFrame = false;
    std::vector<TargetState> targets{TargetState{}}; // [0] is the screen
    std::unordered_set<Texture2D*> attached; // not owned: textures holding a handle of this one
    std::uint64_t drawCalls = 0;
    std::vector<DeviceVertex> meshScratch;
    std::vector<PixelRect> frameDamage; // of the frame under way or last drawn
    bool measuring = false;
    Measure measure;
    std::uint64_t endedMeasureSerial = 0; // the last pass ended since the last frame began
    std::uint64_t frameMeasureSerial = 0;
    std::vector<std::function<void()>> afterMeasureWork;
};

} // namespace engine
