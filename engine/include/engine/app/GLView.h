#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Touch;

// How the design area is fitted into the frame.
enum class ResolutionPolicy {
    // Both axes stretched to the frame; the picture may be distorted.
    EXACT_FIT,
    // One scale, the larger of the two; the design area fills the frame and is cropped.
    NO_BORDER,
    // One scale, the smaller of the two; the whole design area shows, with bars beside it.
    SHOW_ALL,
    // One scale from the heights; the design width follows the frame's aspect ratio.
    FIXED_HEIGHT,
    // One scale from the widths; the design height follows the frame's aspect ratio.
    FIXED_WIDTH,
    // No design resolution set: one scene unit is one pixel.
    UNKNOWN,
};

// What the drawing surface is asked to provide, per channel and buffer, in bits.
struct GLContextAttrs {
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
    int multisamplingCount = 0;
};

// The drawing surface as the scene sees it: the frame (surface pixels), the design resolution
// and the scale between them, the part of the design area that shows, the safe area and the
// screen's density. It is also the touch entry of the host, which reports fingers in screen
// pixels (origin top-left, y down); the view turns them into Touch objects in scene units and
// dispatches them through the director's event dispatcher.
class GLView : public Ref {
public:
    // Autoreleased. The frame starts at zero size until the host sets it.
    static GLView* create(const std::string& viewName);
    ~GLView() override;

    const std::string& getViewName() const { return viewName; }

    // Asked of every surface created from then on; set by the application before any view exists.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Surface pixels. Negative or non-finite sizes are refused with a warning.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize; }

    // The size the scene is laid out for, fitted into the frame by `policy`. The policy is applied
    // again whenever the frame changes. Sizes that are not positive are refused with a warning.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // After the policy: under FIXED_HEIGHT the width is the one the frame's aspect gives.
    const Size& getDesignResolutionSize() const { return designSize; }
    ResolutionPolicy getResolutionPolicy() const { return policy; }

    // Pixels per scene unit on each axis.
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    // Where the design area lands in the frame, in pixels from the frame's lower-left corner.
    const Rect& getViewPortRect() const { return viewPort; }

    // The part of the design area inside the frame, in scene units.
    Size getVisibleSize() const { return visibleRect.size; }
    Vec2 getVisibleOrigin() const { return visibleRect.origin; }
    const Rect& getVisibleRect() const { return visibleRect; }

    // Insets of the screen's cut-outs, in frame pixels; negative or non-finite values count as 0.
    void setSafeAreaInsets(float top, float bottom, float left, float right);
    // The visible rectangle less the insets, in scene units.
    Rect getSafeAreaRect() const;

    // Dots per inch of the screen; values that are not positive are refused with a warning.
    void setDPI(float dotsPerInch);
    float getDPI() const { return dpi; }

    // A point in screen pixels (origin top-left, y down) in scene units (origin lower-left, y up).
    Vec2 convertToScene(Vec2 screenPoint) const;

    // The host's finger reports: `count` fingers, each with the host's id and its position in
    // screen pixels. A finger that goes down while its id is still held is taken as lost and
    // cancelled first; moves and ends of ids that are not held are ignored.
    void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]);

    // The host's mouse wheel: turned by (`scrollX`, `scrollY`) notches (x positive to the right,
    // y positive away from the user) with the pointer at (`x`, `y`) screen pixels. Sent to the
    // scroll listeners as an EventScroll; non-finite values and a turn of nothing are dropped.
    void handleMouseScroll(float x, float y, float scrollX, float scrollY);
    // The host's keyboard: `key` went down (`pressed`) or up with the modifiers of
    // EventKeyboard held; sent to the keyboard listeners. KEY_NONE is dropped.
    void handleKey(EventKeyboard::KeyCode key, bool pressed, unsigned modifiers);

    // Fingers held at one time; further ones are ignored until one lifts.
    static constexpr std::size_t kMaxTouches = 10;
    // Fingers down now.
    std::size_t getHeldTouchCount() const { return held.size(); }

private:
    explicit GLView(std::string viewName);

    struct HeldTouch {
        intptr_t hostId = 0;
        Touch* touch = nullptr; // one reference each
    };

    void updateDesignResolution();
    void handleTouchesEnding(EventTouch::EventCode code, int count, const intptr_t ids[],
                             const float xs[], const float ys[]);
    void dispatch(EventTouch::EventCode code, const std::vector<Touch*>& touches);
    std::size_t findHeld(intptr_t hostId) const;
    int freeTouchId() const;

    std::string viewName;
    Size frameSize;
    Size requestedDesignSize;
    Size designSize;
    ResolutionPolicy policy = ResolutionPolicy::UNKNOWN;
    float scaleX = 1;
    float scaleY = 1;
    Rect viewPort;
    Rect visibleRect;
    float safeTop = 0;
    float safeBottom = 0;
    float safeLeft = 0;
    float safeRight = 0;
    float dpi = 160;
    std::vector<HeldTouch> held;
};

} // namespace engine
