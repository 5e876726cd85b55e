/*
 * Turns scene-space drawing into device calls such as drawMesh, copyQuad and fillQuad. The quad
 * and triangle methods map their corners through currentMapping, then give issue a pixel box and a
 * closure, and issue runs it once, once per damaged part, or not at all. The bottom entry of
 * targets is the screen; render targets stack above it, each with its own scissors. A measuring
 * pass may come before a frame and takes the same draw calls, but records the pixels they would
 * touch instead of drawing. A pass and a frame must not overlap.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {
namespace {

// The device pixels a batch of vertices can touch, with a pixel to spare for filtering.
template <typename Vertex>
PixelRect boxOf(const Vertex* vertices, std::size_t count) {
    if (count == 0) {
        return {};
    }
    float x0 = vertices[0].x, x1 = vertices[0].x, y0 = vertices[0].y, y1 = vertices[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, vertices[i].x);
        x1 = std::max(x1, vertices[i].x);
        y0 = std::min(y0, vertices[i].y);
        y1 = std::max(y1, vertices[i].y);
    }
    return PixelRect::enclosing(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

} // namespace

Renderer::~Renderer() {
    // A back end that forgot releaseAllTextures leaves its textures pointing at a dead renderer.
    assert(attached.empty() && "Renderer: back end destroyed without releasing its textures");
}

void Renderer::beginFrame(const Color4B& clearColor) {
    beginFrame(clearColor, DamageRegion());
}

// Starts a frame that redraws just the damaged parts of the screen. An empty region means the
// whole output: it is cleared in one go and issue does not split draws.
void Renderer::beginFrame(const Color4B& clearColor, const DamageRegion& damage) {
    assert(!inFrame && "Renderer: beginFrame inside a frame");
    assert(!measuring && "Renderer: beginFrame inside a measuring pass");
    assert(targets.size() == 1 && "Renderer: beginFrame with a render target open");
    // Where asserts are compiled out, targets left open are closed here so that drawing starts on
    // the screen.
    while (targets.size() > 1) {
        endRenderTarget();
    }
    inFrame = true;
    drawCalls = 0;
    // Hands this frame the serial of the pass that ended since the last one. Resetting it to zero
    // means a frame without a pass of its own does not inherit an older serial.
    frameMeasureSerial = endedMeasureSerial;
    endedMeasureSerial = 0;
    // Makes screenMapping ask for the output size again, once for this frame.
    outputSizeKnown = false;
    targets[0].scissors.clear();
    targets[0].clipped = false;
    targets[0].clipEmpty = false;
    // The screen must be bound and unclipped before the clears below, since a target or clip from
    // earlier work could still be set on the device.
    bindTarget(nullptr);
    applyClip(nullptr);
    frameDamage = damage.rects();
    if (frameDamage.empty()) {
        clearTarget(clearColor);
        return;
    }
    for (const PixelRect& part : frameDamage) {
        clearArea(part, clearColor);
    }
}

PixelRect Renderer::getOutputRect() const {
    const Size size = getOutputSize();
    return {0, 0, static_cast<int>(size.width), static_cast<int>(size.height)};
}

void Renderer::beginMeasure(DamageRegion& damage, bool wholeFrame) {
    assert(!inFrame && !measuring && "Renderer: beginMeasure inside a frame or a pass");
    while (targets.size() > 1) {
        endRenderTarget();
    }
    measuring = true;
    outputSizeKnown = false;
    targets[0].scissors.clear();
    targets[0].clipped = false;
    targets[0].clipEmpty = false;
    measure = Measure{&damage, nullptr, false, wholeFrame, measure.serial + 1};
}

void Renderer::endMeasure() {
    assert(measuring && "Renderer: endMeasure without beginMeasure");
    assert(targets.size() == 1 && targets[0].scissors.empty() &&
           "Renderer: a target or a clip is still open at the end of a measuring pass");
    while (targets.size() > 1) {
        endRenderTarget();
    }
    targets[0].scissors.clear();
    targets[0].clipped = false;
    targets[0].clipEmpty = false;
    // Work put off may put off more; it runs too, still while measuring.
    for (std::size_t i = 0; i < afterMeasureWork.size(); ++i) {
        // The function is moved out before the call because it may itself call afterMeasure, and
        // the growing vector could then move the function that is running.
        const std::function<void()> work = std::move(afterMeasureWork[i]);
        work();
    }
    afterMeasureWork.clear();
    endedMeasureSerial = measure.serial;
    // Cleared after the postponed work, because afterMeasure accepts work only while measuring is
    // set.
    measuring = false;
    measure.damage = nullptr;
    measure.box = nullptr;
    measure.inheritedChange = false;
}

void Renderer::afterMeasure(std::function<void()> work) {
    assert(measuring && "Renderer: afterMeasure outside a measuring pass");
    if (measuring && work) {
        afterMeasureWork.push_back(std::move(work));
    }
}

// The output size is fetched on first use and kept until the next frame or pass begins, so a
// resize in between is not seen halfway through.
Renderer::Mapping Renderer::screenMapping() const {
    if (!outputSizeKnown) {
        cachedOutputSize = getOutputSize();
        outputSizeKnown = true;
    }
    return {viewScaleX, viewScaleY, viewOrigin.x, viewOrigin.y, cachedOutputSize.height};
}

PixelRect Renderer::sceneToScreen(const Rect& sceneRect) const {
    const Mapping m = screenMapping();
    const Vec2 a = toDevice(m, Vec2(sceneRect.getMinX(), sceneRect.getMaxY()));
    const Vec2 b = toDevice(m, Vec2(sceneRect.getMaxX(), sceneRect.getMinY()));
    return PixelRect::enclosing(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                std::max(a.y, b.y));
}

// Device y grows downwards, so the bottom pixel edge gives the lower scene y. With height 600,
// scale 2 and origin 0, pixels (20, 480) sized 60x80 become x 10 to 40 and y (600 - 560) / 2 = 20
// to (600 - 480) / 2 = 60.
Rect Renderer::screenToScene(const PixelRect& pixels) const {
    const Mapping m = screenMapping();
    const float x0 = (static_cast<float>(pixels.x) - m.originX) / m.scaleX;
    const float x1 = (static_cast<float>(pixels.right()) - m.originX) / m.scaleX;
    const float y0 = (m.height - static_cast<float>(pixels.bottom()) - m.originY) / m.scaleY;
    const float y1 = (m.height - static_cast<float>(pixels.y) - m.originY) / m.scaleY;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Runs a draw as the current state requires. While measuring, the closure is not run at all; on a
// render target or in a full frame it runs at most once; in a partial frame it runs once for each
// damaged part its box meets. The closure must therefore give the same result when repeated, and
// the box must cover all pixels it can touch, or parts of the picture are skipped.
template <typename Draw>
void Renderer::issue(const PixelRect& box, Draw&& draw) {
    const TargetState& top = targets.back();
    const bool screen = targets.size() == 1;
    if (measuring) {
        // Drawing into a render target changes no screen pixel by itself, so only screen draws
        // extend the box, cut to the active clip.
        if (screen && measure.box) {
            *measure.box =
                measure.box->united(top.clipped ? box.intersection(top.deviceClip) : box);
        }
        return;
    }
    if (!screen || frameDamage.empty()) {
        // Wholly outside the clip it would change no texel: a layer redrawn in a few small parts
        // visits all its nodes for each part.
        if (top.clipped && !top.deviceClip.intersects(box)) {
            return;
        }
        draw();
        ++drawCalls;
        return;
    }
    bool sent = false;
    for (const PixelRect& part : frameDamage) {
        // The device holds one clip, so the damaged part and the scissor are combined: part (0, 0)
        // sized 100x100 with a scissor at (50, 50) of the same size leaves (50, 50) sized 50x50.
        const PixelRect clip = top.clipped ? part.intersection(top.deviceClip) : part;
        if (!clip.intersects(box)) {
            continue;
        }
        const DeviceRect device{static_cast<float>(clip.x), static_cast<float>(clip.y),
                                static_cast<float>(clip.w), static_cast<float>(clip.h)};
        applyClip(&device);
        draw();
        ++drawCalls;
        sent = true;
    }
    // The per-part clips replaced the scissor on the device, so it is put back; when no part was
    // hit, the device clip never changed.
    if (sent) {
        restoreClip();
    }
}

void Renderer::restoreClip() {
    const TargetState& top = targets.back();
    if (!top.clipped) {
        applyClip(nullptr);
        return;
    }
    const DeviceRect device{
        static_cast<float>(top.deviceClip.x), static_cast<float>(top.deviceClip.y),
        static_cast<float>(top.deviceClip.w), static_cast<float>(top.deviceClip.h)};
    applyClip(&device);
}

void Renderer::endFrame() {
    assert(inFrame && "Renderer: endFrame without beginFrame");
    assert(targets.size() == 1 &&
           "Renderer: a render target is still open at the end of the frame");
    assert(targets[0].scissors.empty() && "Renderer: a clip rectangle is still pushed at the end "
                                          "of the frame");
    // Where asserts are compiled out, unbalanced targets and scissors are cleaned up here, before
    // flush, so they do not leak into the next frame.
    while (targets.size() > 1) {
        endRenderTarget();
    }
    if (!targets[0].scissors.empty()) {
        targets[0].scissors.clear();
        applyClip(nullptr);
    }
    inFrame = false;
    flush();
}

void Renderer::setViewScale(float scaleX, float scaleY) {
    assert(scaleX > 0 && scaleY > 0 && "Renderer: the view scale must be positive");
    // Written as a negated comparison so that NaN is refused along with zero and negative scales;
    // screenToScene divides by these values.
    if (!(scaleX > 0) || !(scaleY > 0)) {
        return;
    }
    viewScaleX = scaleX;
    viewScaleY = scaleY;
    // The view affects the screen's mapping only. If a render target is open, the screen's clip is
    // worked out again when endRenderTarget returns to it.
    if (targets.size() == 1) {
        reapplyClip();
    }
}

void Renderer::setViewOrigin(const Vec2& pixels) {
    viewOrigin = pixels;
    if (targets.size() == 1) {
        reapplyClip();
    }
}

// Inside a render target one unit is one pixel, with no view scale or origin; its height is needed
// just to turn y over.
Renderer::Mapping Renderer::currentMapping() const {
    const TargetState& top = targets.back();
    if (top.texture) {
        return {1, 1, 0, 0, static_cast<float>(top.texture->getPixelsHigh())};
    }
    return screenMapping();
}

// False when the target could not be opened or its scissor covers no whole pixel. In the latter
// case the device may still hold an older clip, so drawing must stop here.
bool Renderer::canDraw() const {
    const TargetState& top = targets.back();
    return top.usable && !top.clipEmpty;
}

// Returns this renderer's device copy of a texture, making it on first use, or null when that
// cannot be done. A failure is marked on the texture, so later draws return at once instead of
// loading and logging each time.
void* Renderer::handleFor(Texture2D& texture) {
    if (texture.getBackendOwner() == this) {
        return texture.getBackendHandle();
    }
    if (texture.hasUploadFailed()) {
        return nullptr;
    }
    if (Renderer* other = texture.getBackendOwner()) {
        // One device copy at a time: the texture moves to the renderer drawing it now.
        other->releaseTexture(texture);
    }
    // Render targets skip loading because their contents come from drawing.
    if (!texture.isRenderTarget() && !texture.loadPixels()) {
        texture.setUploadFailed(true);
        return nullptr;
    }
    void* handle = createHandle(texture);
    if (!handle) {
        logPrint(LogPriority::Warn, kEngineLogTag, "Renderer: cannot make a %dx%d texture \"%s\"",
                 texture.getPixelsWide(), texture.getPixelsHigh(), texture.getSourcePath().c_str());
        texture.setUploadFailed(true);
        return nullptr;
    }
    texture.attachBackend(this, handle);
    attached.insert(&texture);
    // The pixels can go only now, after createHandle has had them for the upload.
    texture.dropPixelsIfReloadable();
    return handle;
}

// Does nothing for a texture attached to another renderer or to none. The handle is destroyed
// before detachBackend, while the texture can still supply it.
void Renderer::releaseTexture(Texture2D& texture) {
    if (texture.getBackendOwner() != this) {
        return;
    }
    for (const TargetState& state : targets) {
        assert(state.texture != &texture && "Renderer: releasing a render target while it is open");
        (void)state;
    }
    destroyHandle(texture.getBackendHandle());
    texture.detachBackend();
    attached.erase(&texture);
}

void Renderer::releaseAllTextures() {
    // Clears the set after the loop instead of calling releaseTexture, which would erase entries
    // from the set being walked.
    for (Texture2D* texture : attached) {
        destroyHandle(texture->getBackendHandle());
        texture->detachBackend();
    }
    attached.clear();
}

// Draws a picture by one of two routes: right-angle mappings go to copyQuad with flips and an
// optional quarter turn, others become two triangles for drawMesh. The choice comes from how one
// texel step in each texture direction moves on the device.
void Renderer::drawTexturedQuad(const TexturedQuad& quad) {
    const Rect& dst = quad.destination;
    if (!quad.texture || quad.color.a == 0 || dst.size.width == 0 || dst.size.height == 0 ||
        quad.source.size.width <= 0 || quad.source.size.height <= 0 || !canDraw()) {
        return;
    }
    // Texels outside the texture (a damaged atlas entry, a careless rectangle) are never read.
    const float tw = static_cast<float>(quad.texture->getPixelsWide());
    const float th = static_cast<float>(quad.texture->getPixelsHigh());
    const Rect source = quad.source.intersection(Rect(0, 0, tw, th));
    if (source.size.width <= 0 || source.size.height <= 0) {
        return;
    }
    // Measuring needs no device copy, so the null handle is fine there: it reaches only the
    // closure, which issue does not run during a pass.
    void* handle = measuring ? nullptr : handleFor(*quad.texture);
    if (!handle && !measuring) {
        return;
    }
    const Mapping m = currentMapping();
    const AffineTransform& t = quad.transform;

    // How one texel step along the stored texture's u (right) and v (down) moves on the device.
    // The picture's u runs along local +x and its v along local -y; texels stored turned
    // clockwise run u along the picture's -v and v along its +u.
    const Size& texels = quad.source.size;
    // For a picture stored turned, local x runs along the texture's height: a 40x60 texel area
    // drawn 60 wide gives 60 / 60 = 1 unit per texel.
    const float kx = dst.size.width / (quad.sourceRotated ? texels.height : texels.width);
    const float ky = dst.size.height / (quad.sourceRotated ? texels.width : texels.height);
    // The y parts are negated because scene y grows upwards and device y downwards.
    const Vec2 alongX(m.scaleX * t.a * kx, -m.scaleY * t.b * kx);  // local +x, one texel
    const Vec2 alongUp(m.scaleX * t.c * ky, -m.scaleY * t.d * ky); // local +y, one texel
    const Vec2 stepU = quad.sourceRotated ? alongUp : alongX;
    const Vec2 stepV = quad.sourceRotated ? alongX : -alongUp;
    const float largest =
        std::max({std::fabs(stepU.x), std::fabs(stepU.y), std::fabs(stepV.x), std::fabs(stepV.y)});
    // The tolerance is relative to the largest step, so rounding left over from a 90 degree
    // rotation, about 4e-8 against 1, still counts as a right angle at any scale.
    auto negligible = [largest](float v) { return std::fabs(v) <= largest * 1e-5f; };
    const bool straight = negligible(stepU.y) && negligible(stepV.x);
    const bool transposed = negligible(stepU.x) && negligible(stepV.y);
    if (straight || transposed) {
        // Right angles only (scales, flips, quarter turns): the device's fast copy. A transposed
        // mapping is a flip followed by a clockwise quarter turn: u goes down, v goes left.
        const float scaleU = straight ? stepU.x : stepU.y;
        const float scaleV = straight ? stepV.y : -stepV.x;
        const float w = std::fabs(scaleU) * source.size.width;
        const float h = std::fabs(scaleV) * source.size.height;
        if (w == 0 || h == 0) {
            return;
        }
        const Vec2 centre = toDevice(m, t.apply(Vec2(dst.getMidX(), dst.getMidY())));
        // Describes the picture before any quarter turn, with w along u and h along v; copyQuad is
        // told about the turn separately and has to make it about this centre.
        const DeviceRect device{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        // A quarter-turned picture covers the rectangle turned about its centre.
        const float reach = (transposed ? std::max(w, h) : 0) * 0.5f;
        // The extra pixel leaves room for filtering. A 100x20 picture with a quarter turn gets a
        // reach of 50, so both half sizes are 51 and the box covers it lying or standing.
        const float halfW = std::max(w * 0.5f, reach) + 1;
        const float halfH = std::max(h * 0.5f, reach) + 1;
        issue(PixelRect::enclosing(centre.x - halfW, centre.y - halfH, centre.x + halfW,
                                   centre.y + halfH),
              [&] {
                  // The last argument is true only when texture, tint and blend mode all leave the
                  // result fully opaque, which means the pixels underneath do not matter.
                  copyQuad(handle, source, device, scaleU < 0, scaleV < 0, transposed, quad.color,
                           quad.blend,
                           quad.texture->isOpaque() && quad.color.a == 255 &&
                               quad.blend == BlendMode::Normal);
              });
        return;
    }

    const float u0 = source.getMinX() / tw, u1 = source.getMaxX() / tw;
    const float v0 = source.getMinY() / th, v1 = source.getMaxY() / th;
    // Picture corners: top-left, top-right, bottom-right, bottom-left.
    const Vec2 corners[4] = {{dst.getMinX(), dst.getMaxY()},
                             {dst.getMaxX(), dst.getMaxY()},
                             {dst.getMaxX(), dst.getMinY()},
                             {dst.getMinX(), dst.getMinY()}};
    // Texel corners in the same order; a picture stored turned clockwise starts at the top-right.
    Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    if (quad.sourceRotated) {
        const Vec2 stored[4] = {uv[0], uv[1], uv[2], uv[3]};
        for (int i = 0; i < 4; ++i) {
            // Moves each corner on by one: the top-left reads the stored top-right, and the
            // bottom-left wraps round to the stored top-left.
            uv[i] = stored[(i + 1) % 4];
        }
    }
    DeviceVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toDevice(m, t.apply(corners[i]));
        vertices[i] = {p.x, p.y, quad.color, uv[i].x, uv[i].y};
    }
    // Two triangles that share the diagonal from top-left to bottom-right.
    static constexpr int indices[6] = {0, 1, 2, 0, 2, 3};
    issue(boxOf(vertices, 4), [&] { drawMesh(handle, vertices, 4, indices, 6, quad.blend); });
}

// Fills a rectangle with one colour, as a plain device fill when its edges line up with the device
// axes and as two untextured triangles otherwise.
void Renderer::drawColorQuad(const Rect& destination, const AffineTransform& transform,
                             Color4B color, BlendMode blend) {
    if (color.a == 0 || destination.size.width == 0 || destination.size.height == 0 || !canDraw()) {
        return;
    }
    const Mapping m = currentMapping();
    const Vec2 corners[4] = {{destination.getMinX(), destination.getMaxY()},
                             {destination.getMaxX(), destination.getMaxY()},
                             {destination.getMaxX(), destination.getMinY()},
                             {destination.getMinX(), destination.getMinY()}};
    DeviceVertex vertices[4];
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toDevice(m, transform.apply(corners[i]));
        vertices[i] = {p.x, p.y, color, 0, 0};
        x0 = i == 0 ? p.x : std::min(x0, p.x);
        x1 = i == 0 ? p.x : std::max(x1, p.x);
        y0 = i == 0 ? p.y : std::min(y0, p.y);
        y1 = i == 0 ? p.y : std::max(y1, p.y);
    }
    // Edges along the device's axes (any right-angle turn): a plain fill of the box.
    const float tolerance = std::max(x1 - x0, y1 - y0) * 1e-5f;
    auto same = [tolerance](float a, float b) { return std::fabs(a - b) <= tolerance; };
    const DeviceVertex& a = vertices[0];
    const DeviceVertex& b = vertices[1];
    const DeviceVertex& c = vertices[2];
    const PixelRect box = PixelRect::enclosing(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    // Checking two neighbouring edges is enough, since an affine transform keeps opposite edges
    // parallel. The second half accepts quarter turns, where the top edge becomes vertical.
    if ((same(a.y, b.y) && same(b.x, c.x)) || (same(a.x, b.x) && same(b.y, c.y))) {
        // A transform can flatten the quad to a line or a point, and then there is nothing to
        // fill.
        if (x1 - x0 > 0 && y1 - y0 > 0) {
            issue(box, [&] { fillQuad(DeviceRect{x0, y0, x1 - x0, y1 - y0}, color, blend); });
        }
        return;
    }
    static constexpr int indices[6] = {0, 1, 2, 0, 2, 3};
    issue(box, [&] { drawMesh(nullptr, vertices, 4, indices, 6, blend); });
}

void Renderer::drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                             const int* indices, std::size_t indexCount,
                             const AffineTransform& transform, BlendMode blend) {
    assert(indexCount % 3 == 0 && "Renderer: triangle indices come in threes");
    if (!vertices || !indices || vertexCount == 0 || indexCount < 3 || !canDraw()) {
        return;
    }
    // The indices are checked before anything reaches the back end, and one bad index drops the
    // whole batch instead of drawing part of it.
    for (std::size_t i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertexCount) {
            assert(false && "Renderer: triangle index out of range");
            return;
        }
    }
    // A null handle with no texture means plain vertex colours; a texture whose device copy cannot
    // be made skips the draw.
    void* handle = nullptr;
    if (texture && !measuring) {
        handle = handleFor(*texture);
        if (!handle) {
            return;
        }
    }
    const Mapping m = currentMapping();
    // The scratch buffer is a member so its storage is reused between calls. The next
    // drawTriangles overwrites it, so drawMesh must not hold on to the pointer.
    meshScratch.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const Vec2 p = toDevice(m, transform.apply(vertices[i].position));
        meshScratch[i] = {p.x, p.y, vertices[i].color,
                          std::clamp(vertices[i].texCoord.x, 0.0f, 1.0f),
                          std::clamp(vertices[i].texCoord.y, 0.0f, 1.0f)};
    }
    issue(boxOf(meshScratch.data(), vertexCount), [&] {
        drawMesh(handle, meshScratch.data(), static_cast<int>(vertexCount), indices,
                 static_cast<int>(indexCount - indexCount % 3), blend);
    });
}

// Scissors nest: each entry is stored already cut by the one below it, so an inner clip can only
// shrink the area and a pop needs no recalculation of the rest. They are kept in scene units so
// that reapplyClip can map them again when the view changes.
void Renderer::pushScissor(const Rect& sceneRect) {
    TargetState& top = targets.back();
    Rect rect = sceneRect;
    // A negative size becomes empty instead of reaching backwards past the origin.
    rect.size.width = std::max(rect.size.width, 0.0f);
    rect.size.height = std::max(rect.size.height, 0.0f);
    if (!top.scissors.empty()) {
        rect = top.scissors.back().intersection(rect);
    }
    top.scissors.push_back(rect);
    reapplyClip();
}

void Renderer::popScissor() {
    TargetState& top = targets.back();
    assert(!top.scissors.empty() && "Renderer: popScissor without pushScissor");
    if (top.scissors.empty()) {
        return;
    }
    top.scissors.pop_back();
    reapplyClip();
}

bool Renderer::isScissorEnabled() const {
    return !targets.back().scissors.empty();
}

Rect Renderer::getScissorRect() const {
    const TargetState& top = targets.back();
    return top.scissors.empty() ? Rect() : top.scissors.back();
}

// Clears the clipped area if a scissor is active, otherwise the whole current target, whether
// texture or screen.
void Renderer::clear(const Color4B& color) {
    const TargetState& top = targets.back();
    if (!canDraw()) {
        return;
    }
    PixelRect area;
    if (top.clipped) {
        area = top.deviceClip;
    } else if (top.texture) {
        area = {0, 0, top.texture->getPixelsWide(), top.texture->getPixelsHigh()};
    } else {
        area = getOutputRect();
    }
    if (measuring) {
        // The empty closure is never run in a pass; the call just adds the area to the measured
        // box.
        issue(area, [] {});
        return;
    }
    // The device clear ignores the clip, so a partial frame clears only what it redraws.
    if (targets.size() == 1 && !frameDamage.empty()) {
        for (const PixelRect& part : frameDamage) {
            if (const PixelRect inside = part.intersection(area); !inside.empty()) {
                clearArea(inside, color);
            }
        }
        return;
    }
    clearArea(area, color);
}

// Works out the current target's device clip from its innermost scissor. It must run after any
// change to the scissors, the view or the target stack, because issue and canDraw rely on the
// stored result. While measuring, the state is updated but the device is left alone.
void Renderer::reapplyClip() {
    TargetState& top = targets.back();
    top.clipEmpty = false;
    top.clipped = false;
    if (top.scissors.empty() || !top.usable) {
        if (!measuring) {
            applyClip(nullptr);
        }
        return;
    }
    const Rect& r = top.scissors.back();
    const Mapping m = currentMapping();
    // Whole device pixels: a pixel belongs to the clip when its centre does.
    const Vec2 topLeft = toDevice(m, Vec2(r.getMinX(), r.getMaxY()));
    const Vec2 bottomRight = toDevice(m, Vec2(r.getMaxX(), r.getMinY()));
    // Rounding both edges does this: a span from 10.4 to 20.6 becomes 10 to 21, so pixel 20, with
    // its centre at 20.5, is in.
    const float x0 = std::round(topLeft.x);
    const float x1 = std::round(bottomRight.x);
    const float y0 = std::round(topLeft.y);
    const float y1 = std::round(bottomRight.y);
    if (x1 <= x0 || y1 <= y0) {
        top.clipEmpty = true; // nothing is drawn while it is active (canDraw)
        return;
    }
    top.clipped = true;
    top.deviceClip = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                      static_cast<int>(y1 - y0)};
    if (!measuring) {
        const DeviceRect device{x0, y0, x1 - x0, y1 - y0};
        applyClip(&device);
    }
}

void Renderer::beginRenderTarget(Texture2D* target) {
    openTarget(target, nullptr);
}

void Renderer::beginRenderTarget(Texture2D* target, const Color4B& clearColor) {
    openTarget(target, &clearColor);
}

// Makes a texture the current target and retains it until endRenderTarget. A target that cannot be
// used is still pushed, marked unusable, so that begin and end calls stay paired and the draws
// between them are dropped instead of landing on the outer target.
void Renderer::openTarget(Texture2D* target, const Color4B* clearColor) {
    assert(target && target->isRenderTarget() && "Renderer: not a render target");
    for (const TargetState& state : targets) {
        assert(state.texture != target && "Renderer: render target opened twice");
        (void)state;
    }
    TargetState state;
    if (target && target->isRenderTarget()) {
        target->retain();
        state.texture = target;
        // A measuring pass makes no device copy and treats the target as usable, so drawing code
        // inside it runs as it would in a frame.
        state.usable = measuring || handleFor(*target) != nullptr;
    } else {
        state.usable = false;
    }
    targets.push_back(state);
    if (state.usable && !measuring) {
        bindTarget(target->getBackendHandle());
        // The new target starts without scissors, so the outer target's clip must not cut its
        // clear or its drawing.
        applyClip(nullptr);
        if (clearColor) {
            clearTarget(*clearColor);
        }
    }
}

// Returns to the target below and sets its clip again, which also picks up view changes made while
// it was covered.
void Renderer::endRenderTarget() {
    assert(targets.size() > 1 && "Renderer: endRenderTarget without beginRenderTarget");
    if (targets.size() <= 1) {
        return;
    }
    Texture2D* texture = targets.back().texture;
    targets.pop_back();
    const TargetState& outer = targets.back();
    if (!measuring) {
        bindTarget(outer.texture ? outer.texture->getBackendHandle() : nullptr);
    }
    reapplyClip();
    if (texture) {
        // Released last because this may be the final reference; by now the texture is off the
        // stack and, outside a pass, no longer bound.
        texture->release();
    }
}

Texture2D* Renderer::getRenderTarget() const {
    return targets.back().texture;
}

Image Renderer::readPixels() {
    Image image;
    // A failed read gives an empty image, never one that was filled halfway.
    if (!targets.back().usable || !readTargetPixels(image)) {
        return Image();
    }
    return image;
}

} // namespace engine
