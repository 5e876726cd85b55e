/*
 * Fits a design area into the host's frame and turns host input, given in frame pixels, into
 * engine events in scene units. Frame size and design resolution both feed updateDesignResolution,
 * and the coordinate conversions use the scale and view port it leaves behind. Fingers stay in
 * held from their begin to their end or cancel. Each touch report updates that list first and
 * dispatches afterwards, so a handler may report touches itself.
 */
#include "engine/app/GLView.h"

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventScroll.h"
#include "engine/events/Touch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

namespace engine {
namespace {

// One set of attributes shared by all views, and usable before any view exists.
GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

// Zero passes, because updateDesignResolution copes with an empty frame; NaN and infinity do not.
bool isUsableLength(float value) {
    return std::isfinite(value) && value >= 0;
}

float insetOrZero(float value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

GLView::GLView(std::string viewName)
    : viewName(std::move(viewName)) {}

GLView::~GLView() {
    // The list owns one reference per finger still down.
    for (HeldTouch& finger : held) {
        finger.touch->release();
    }
}

GLView* GLView::create(const std::string& viewName) {
    return createAutoreleased(new (std::nothrow) GLView(viewName));
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs() = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return contextAttrs();
}

void GLView::setFrameSize(float width, float height) {
    if (!isUsableLength(width) || !isUsableLength(height)) {
        logPrint(LogPriority::Warn, kEngineLogTag, "GLView: refused frame size (%g, %g)",
                 static_cast<double>(width), static_cast<double>(height));
        return;
    }
    frameSize = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy newPolicy) {
    // Stricter than the frame size check: these lengths are divisors in the fit, so zero is
    // refused too.
    if (!(std::isfinite(width) && width > 0 && std::isfinite(height) && height > 0)) {
        logPrint(LogPriority::Warn, kEngineLogTag, "GLView: refused design resolution (%g, %g)",
                 static_cast<double>(width), static_cast<double>(height));
        return;
    }
    requestedDesignSize = Size(width, height);
    policy = newPolicy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    const float fw = frameSize.width;
    const float fh = frameSize.height;
    // Starts from the requested size each time, because the FIXED policies overwrite designSize;
    // building on that value would carry one frame's shape into the next.
    designSize = policy == ResolutionPolicy::UNKNOWN ? frameSize : requestedDesignSize;
    scaleX = scaleY = 1;
    // Without a frame there is nothing to fit into: keep one pixel per unit until there is one.
    if (policy != ResolutionPolicy::UNKNOWN && fw > 0 && fh > 0) {
        const float byWidth = fw / designSize.width;
        const float byHeight = fh / designSize.height;
        switch (policy) {
        // The axes scale separately, so the picture fills the frame but may be stretched.
        case ResolutionPolicy::EXACT_FIT:
            scaleX = byWidth;
            scaleY = byHeight;
            break;
        // The larger ratio fills the frame and crops the rest. A 960x640 design in a 1920x1080
        // frame has ratios 2 and 1.6875; at 2 it is 1280 pixels tall, 200 too many.
        case ResolutionPolicy::NO_BORDER:
            scaleX = scaleY = std::max(byWidth, byHeight);
            break;
        // The smaller ratio shows everything and leaves bars. The same sizes give 1.6875, a width
        // of 1620 pixels and a bar of 150 on each side.
        case ResolutionPolicy::SHOW_ALL:
            scaleX = scaleY = std::min(byWidth, byHeight);
            break;
        // The height is kept and the width follows the frame: 1920 / 1.6875 is about 1137.8 units.
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX = scaleY = byHeight;
            designSize.width = fw / scaleX;
            break;
        // The width is kept and the height follows the frame: 1080 / 2 is 540 units.
        case ResolutionPolicy::FIXED_WIDTH:
            scaleX = scaleY = byWidth;
            designSize.height = fh / scaleY;
            break;
        case ResolutionPolicy::UNKNOWN:
            break;
        }
    }
    const float shownWidth = designSize.width * scaleX;
    const float shownHeight = designSize.height * scaleY;
    // Centred in the frame; the origin is negative where the picture is cropped, y -100 in the
    // NO_BORDER example.
    viewPort = Rect((fw - shownWidth) / 2, (fh - shownHeight) / 2, shownWidth, shownHeight);
    // Cropping policies show less than the design area, centred.
    const Size visible(std::min(designSize.width, fw / scaleX),
                       std::min(designSize.height, fh / scaleY));
    // In the NO_BORDER example 540 of the 640 units show, starting at y 50.
    visibleRect = Rect((designSize.width - visible.width) / 2,
                       (designSize.height - visible.height) / 2, visible.width, visible.height);
}

void GLView::setSafeAreaInsets(float top, float bottom, float left, float right) {
    if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(left) ||
        !std::isfinite(right) || top < 0 || bottom < 0 || left < 0 || right < 0) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "GLView: safe-area insets (%g, %g, %g, %g) taken as 0 where unusable",
                 static_cast<double>(top), static_cast<double>(bottom), static_cast<double>(left),
                 static_cast<double>(right));
    }
    // Each inset is judged on its own: an unusable top becomes 0 while the other three are kept.
    safeTop = insetOrZero(top);
    safeBottom = insetOrZero(bottom);
    safeLeft = insetOrZero(left);
    safeRight = insetOrZero(right);
}

Rect GLView::getSafeAreaRect() const {
    // The inset frame, from pixels to scene units, clipped to what shows.
    const Vec2 lowerLeft((safeLeft - viewPort.origin.x) / scaleX,
                         (safeBottom - viewPort.origin.y) / scaleY);
    const Vec2 upperRight((frameSize.width - safeRight - viewPort.origin.x) / scaleX,
                          (frameSize.height - safeTop - viewPort.origin.y) / scaleY);
    // Insets that together exceed the frame give a size of zero rather than a negative one.
    const Rect inset(lowerLeft.x, lowerLeft.y, std::max(0.0f, upperRight.x - lowerLeft.x),
                     std::max(0.0f, upperRight.y - lowerLeft.y));
    return inset.intersection(visibleRect);
}

void GLView::setDPI(float dotsPerInch) {
    if (!(std::isfinite(dotsPerInch) && dotsPerInch > 0)) {
        logPrint(LogPriority::Warn, kEngineLogTag, "GLView: refused DPI %g",
                 static_cast<double>(dotsPerInch));
        return;
    }
    dpi = dotsPerInch;
}

// The host counts y down from the top of the frame, the scene counts it up from the lower edge of
// the view port. With frame height 1080, scale 2 and origin (0, -100), the point (200, 80) becomes
// (100, 550).
Vec2 GLView::convertToScene(Vec2 screenPoint) const {
    return Vec2((screenPoint.x - viewPort.origin.x) / scaleX,
                (frameSize.height - screenPoint.y - viewPort.origin.y) / scaleY);
}

// A result equal to held.size() means the id is not held.
std::size_t GLView::findHeld(intptr_t hostId) const {
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (held[i].hostId == hostId) {
            return i;
        }
    }
    return held.size();
}

// Gives the smallest id not in use: 1 while 0 and 2 are held. A new touch has to be in held before
// the next call, or two would share an id.
int GLView::freeTouchId() const {
    for (int id = 0;; ++id) {
        if (std::none_of(held.begin(), held.end(),
                         [id](const HeldTouch& h) { return h.touch->getID() == id; })) {
            return id;
        }
    }
}

void GLView::dispatch(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    if (touches.empty()) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The director clears its dispatcher during teardown; a report that arrives then is dropped.
    if (!dispatcher) {
        return;
    }
    // Our own references for the dispatch: a handler may report the end of one of these touches.
    std::vector<RefPtr<Touch>> keep(touches.begin(), touches.end());
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatcher->dispatchEvent(&event);
}

void GLView::handleTouchesBegin(int count, const intptr_t ids[], const float xs[],
                                const float ys[]) {
    assert((count <= 0 || (ids && xs && ys)) && "GLView: touch report without arrays");
    if (count <= 0 || !ids || !xs || !ys) {
        return;
    }
    // An id still held means its end was lost on the way: the old finger is cancelled, so its
    // listeners let go of it before the new one arrives.
    std::vector<intptr_t> stale;
    for (int i = 0; i < count; ++i) {
        // One report may name the same id twice, so it is collected only once.
        if (findHeld(ids[i]) < held.size() &&
            std::find(stale.begin(), stale.end(), ids[i]) == stale.end()) {
            stale.push_back(ids[i]);
        }
    }
    if (!stale.empty()) {
        std::vector<intptr_t> staleIds;
        std::vector<float> staleX;
        std::vector<float> staleY;
        for (intptr_t id : stale) {
            // The lookup succeeds because only held ids were collected. The cancel repeats the
            // finger's last view position, as the report carries only the new one.
            const Vec2 at = held[findHeld(id)].touch->getLocationInView();
            staleIds.push_back(id);
            staleX.push_back(at.x);
            staleY.push_back(at.y);
        }
        // Handlers run inside this call and may change held, so the loop below looks every id up
        // afresh.
        handleTouchesEnding(EventTouch::EventCode::CANCELLED, static_cast<int>(stale.size()),
                            staleIds.data(), staleX.data(), staleY.data());
    }

    std::vector<Touch*> began;
    for (int i = 0; i < count; ++i) {
        if (findHeld(ids[i]) < held.size()) {
            continue; // the same id twice in one report
        }
        // An ignored finger is not added to held, so its later moves and its end are skipped as
        // unknown.
        if (held.size() >= kMaxTouches) {
            logPrint(LogPriority::Warn, kEngineLogTag,
                     "GLView: more than %zu fingers, touch %ld ignored", kMaxTouches,
                     static_cast<long>(ids[i]));
            continue;
        }
        auto* touch = new Touch();
        const Vec2 view(xs[i], ys[i]);
        touch->setTouchInfo(freeTouchId(), convertToScene(view), view);
        // The reference from new passes to held; began only borrows the pointer.
        held.push_back(HeldTouch{ids[i], touch});
        began.push_back(touch);
    }
    // All new fingers are in held by now, so a handler that reports the end of one will find it.
    dispatch(EventTouch::EventCode::BEGAN, began);
}

void GLView::handleTouchesMove(int count, const intptr_t ids[], const float xs[],
                               const float ys[]) {
    assert((count <= 0 || (ids && xs && ys)) && "GLView: touch report without arrays");
    if (count <= 0 || !ids || !xs || !ys) {
        return;
    }
    std::vector<Touch*> moved;
    for (int i = 0; i < count; ++i) {
        const std::size_t index = findHeld(ids[i]);
        // The finger was ignored at its begin or has already ended.
        if (index == held.size()) {
            continue;
        }
        Touch* touch = held[index].touch;
        // If an id is repeated in one report, its first position counts and the event lists the
        // touch once.
        if (std::find(moved.begin(), moved.end(), touch) != moved.end()) {
            continue;
        }
        const Vec2 view(xs[i], ys[i]);
        touch->setTouchInfo(touch->getID(), convertToScene(view), view);
        moved.push_back(touch);
    }
    dispatch(EventTouch::EventCode::MOVED, moved);
}

void GLView::handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesEnding(EventTouch::EventCode::ENDED, count, ids, xs, ys);
}

void GLView::handleTouchesCancel(int count, const intptr_t ids[], const float xs[],
                                 const float ys[]) {
    handleTouchesEnding(EventTouch::EventCode::CANCELLED, count, ids, xs, ys);
}

void GLView::handleMouseScroll(float x, float y, float scrollX, float scrollY) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scrollX) ||
        !std::isfinite(scrollY) || (scrollX == 0 && scrollY == 0)) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher) {
        return;
    }
    const Vec2 view(x, y);
    // The event lives on the stack, so its address must not be kept beyond the dispatch.
    EventScroll event(convertToScene(view), view, scrollX, scrollY);
    dispatcher->dispatchEvent(&event);
}

void GLView::handleKey(EventKeyboard::KeyCode key, bool pressed, unsigned modifiers) {
    if (key == EventKeyboard::KeyCode::KEY_NONE) {
        return;
    }
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        EventKeyboard event(key, pressed, modifiers);
        dispatcher->dispatchEvent(&event);
    }
}

// Common path for ended and cancelled fingers, also used by handleTouchesBegin for ids whose end
// was lost.
void GLView::handleTouchesEnding(EventTouch::EventCode code, int count, const intptr_t ids[],
                                 const float xs[], const float ys[]) {
    assert((count <= 0 || (ids && xs && ys)) && "GLView: touch report without arrays");
    if (count <= 0 || !ids || !xs || !ys) {
        return;
    }
    // Out of the held list before the dispatch, so a handler that reports more touches sees the
    // ids free.
    std::vector<Touch*> lifted;
    for (int i = 0; i < count; ++i) {
        const std::size_t index = findHeld(ids[i]);
        // This also catches an id repeated in one report, since its first entry has already left
        // held.
        if (index == held.size()) {
            continue;
        }
        Touch* touch = held[index].touch;
        // The reference that held owned now belongs to lifted.
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
        const Vec2 view(xs[i], ys[i]);
        touch->setTouchInfo(touch->getID(), convertToScene(view), view);
        lifted.push_back(touch);
    }
    dispatch(code, lifted);
    // Released only after the dispatch, so the touches stay valid while listeners run.
    for (Touch* touch : lifted) {
        touch->release();
    }
}

} // namespace engine
