#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/DamageRegion.h"

#include <cstdint>
#include <functional>

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

// The one director of the process: owns the scheduler, the action manager and the event
// dispatcher, holds the view and the running scene, and runs one frame per `mainLoop(dt)` call.
// The host (the desktop program, or a test) calls `mainLoop` with the frame time; nothing here
// reads the clock, so tests step time exactly.
//
// A frame: when the loop is running and not paused, the scheduler runs (the main-thread queue,
// the action manager at system priority, every node callback); then a pending scene switch takes
// effect (the old scene exits, the new one enters), so a scene run or replaced during a frame
// shows from the next frame on; then the scene is drawn through the renderer, if one is set and
// the picture changed since the last drawing (`needsRedraw`); then the autorelease pool is
// drained. While paused, work posted from other threads still runs at the start of each frame.
//
// Drawing is driven by damage: a measuring pass over the scene collects the screen rectangles
// that changed (see Node, "Change tracking"), and the frame redraws and leaves for presenting
// only those, merged into a few; a frame whose changes damage nothing draws nothing. The whole
// screen is drawn after a scene switch, on a new view, renderer or view mapping, on a renderer
// that does not keep its picture between frames, and by `drawScene`.
class Director {
public:
    static Director* getInstance();
    // Tears down the running scene, the view and every service; used at exit and between tests.
    static void destroyInstance();
    // From any thread: hands `function` to the running director's scheduler, to run on the main
    // thread at the start of a frame. With no director (none made yet, or one tearing down or
    // gone) the function is dropped unrun and false is returned, so work finishing on another
    // thread during the exit never makes a director of its own.
    static bool performInMainThread(std::function<void()> function);

    void mainLoop(float dt);

    // The first scene (or a replacement, when one runs); takes effect at the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene; } // retained by the director

    // Pausing stops the scheduler (no callbacks, no actions) but keeps drawing.
    void pause();
    void resume();
    bool isPaused() const { return paused; }
    // Stopping the loop stops whole frames: `mainLoop` returns at once until started again.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating; }

    void setAnimationInterval(float interval) { animationInterval = interval; }
    float getAnimationInterval() const { return animationInterval; }
    void setDisplayStats(bool display) { displayStats = display; }
    bool isDisplayStats() const { return displayStats; }

    void setOpenGLView(GLView* view); // retained
    GLView* getOpenGLView() const { return view; }
    // Where drawing goes; null draws nothing (the logic still runs). Not owned.
    void setRenderer(Renderer* renderer) { this->renderer = renderer; }
    Renderer* getRenderer() const { return renderer; }

    // The part of the design area that the screen shows, in scene units.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;

    // Texels per scene unit of the pictures the app chose for the screen (its resolution set, see
    // FileUtils::setSearchResolutionsOrder): 0.5 for a half-size set, 1 by default. Pictures loaded
    // from then on take it, so sprites keep their sizes in scene units. Kept by the TextureCache.
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const;

    Scheduler* getScheduler() const { return scheduler; }                   // owned
    ActionManager* getActionManager() const { return actionManager; }       // owned
    EventDispatcher* getEventDispatcher() const { return eventDispatcher; } // owned

    std::uint64_t getTotalFrames() const { return totalFrames; }
    // How many of the next frames of `dt` would change nothing, up to `limit`, so that a host may
    // sleep through them and step them all when it wakes: `limit` while the loop is stopped (or
    // paused with no work posted), 0 while a scene switch waits, the picture needs drawing, a
    // touch is held or an action runs, else what the scheduler says (Scheduler::getQuietFrames).
    unsigned getQuietFrames(float dt, unsigned limit) const;
    // Whether the next draw would differ from the last frame drawn: a node changed since, or the
    // scene switched. The desktop program skips drawing and presenting still frames.
    bool needsRedraw() const;
    // Draws the whole running scene now, whatever `needsRedraw` says (screenshots, a new or
    // exposed surface).
    void drawScene();
    // Draws what changed since the last frame, if anything did (what `mainLoop` does).
    void drawDamage();
    // Screen pixels to redraw at the next frame, for changes no node reports (a node removed).
    void addDamage(const PixelRect& pixels);
    // On (the default), frames redraw only what changed; off, every frame that changes anything
    // is drawn whole, off-screen pictures included, as a reference.
    void setPartialRedraw(bool enabled) { partialRedraw = enabled; }
    bool isPartialRedraw() const { return partialRedraw; }
    // How many times the scene was drawn; a host presents the frame when this moved.
    std::uint64_t getDrawnFrames() const { return drawnFrames; }

private:
    Director();
    ~Director();
    void setNextScene();
    void setScene(Scene* scene);
    void drawFrame(bool whole);
    // The view's mapping onto the renderer; true when it differs from the last frame's.
    bool applyViewMapping();

    static Director* instance;

    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* eventDispatcher = nullptr;
    GLView* view = nullptr;
    Renderer* renderer = nullptr;

    Scene* runningScene = nullptr;
    Scene* nextScene = nullptr;

    bool paused = false;
    bool animating = true;
    bool displayStats = false;
    float animationInterval = 1.0f / 60;
    std::uint64_t totalFrames = 0;
    std::uint64_t drawnFrames = 0;
    std::uint64_t drawnChangeSerial = 0;
    bool sceneSwitched = false;
    DamageRegion pendingDamage;
    bool wholeRedrawPending = true;
    bool partialRedraw = true;
    const Renderer* drawnRenderer = nullptr; // not owned; only compared
    float drawnScaleX = 0, drawnScaleY = 0;
    Vec2 drawnOrigin;
};

} // namespace engine
