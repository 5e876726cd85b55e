#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/EventListenerScroll.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/nodes/Layer.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace engine {
class Event;
class EventScroll;
class Renderer;
class Touch;
} // namespace engine

class ScrollView;

// Hears every change of a scroll view's content offset.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
};

// A clipping viewport over one larger child, the container, which the finger drags. A drag
// counts once the finger has moved 0.04375 inch from where it went down; when it lifts, the last
// few movement samples give a velocity that carries the container on (inertia). Past an edge the
// container follows the finger at 0.4 of its movement and, once let go, eases back over 1 s
// (bounce), unless bounce is off, in which case it stops exactly at the edge. A container smaller
// than the view is aligned in it (`HPos`, `VPos`) and kept off the view's edges by margins. On
// the desktop the mouse wheel scrolls it through the same path as a drag.
//
// Lengths are in the view's local units, times in seconds. Movement samples are timed by the
// engine's millisecond clock (engine::Clock), the threshold uses the view's DPI and scale
// (GLView). The list view (TableView) is a scroll view; popups reach their rows through
// `getContainer()`. Main thread only.
class ScrollView : public engine::Layer {
public:
    enum class Direction : std::int32_t { Horizontal = 0, Vertical = 1, Both = 2 };
    enum class HPos : std::int32_t { Left = 0, Right = 1 };
    enum class VPos : std::int32_t { Top = 0, Bottom = 1 };

    // Distance from a touch's start, in inches, beyond which the finger counts as dragging.
    static constexpr float MOVE_INCH = 7.0f / 160.0f;
    static constexpr std::size_t MAX_TOUCHES = 3;
    static constexpr std::size_t MOVE_SAMPLES = 5;
    // Samples spanning this long or longer give no velocity.
    static constexpr float VELOCITY_TIME_WINDOW = 0.5f;
    // Out by more than this fraction of the view's width or height: no inertia.
    static constexpr float FAR_OUT_FRACTION = 0.5f;
    static constexpr float INERTIA_MOVEMENT_FACTOR = 0.7f;
    static constexpr float OUT_OF_BOUNDARY_DAMPING = 0.4f;
    // Squared speed (units per second) below which a release starts no inertia: 200 units/s.
    static constexpr float MIN_INERTIA_SPEED_SQUARED = 40000.0f;
    static constexpr float BOUNCE_BACK_SECONDS = 1.0f;
    static constexpr float BRAKING_FACTOR = 0.05f;
    static constexpr float STOP_EPSILON = 0.011f;
    static constexpr float DEFAULT_VIEW_SIZE = 200.0f;
    // How far one notch of the mouse wheel moves the container, in the view's units.
    static constexpr float WHEEL_STEP = 40.0f;

    // Autoreleased; null when initialisation fails. A null container gets an empty layer.
    static ScrollView* create(const engine::Size& viewSize, engine::Node* container = nullptr);
    // A 200 x 200 view with an empty container.
    static ScrollView* create();
    ~ScrollView() override;

    virtual bool initWithViewSize(const engine::Size& viewSize, engine::Node* container = nullptr);

    // Replaces the container (and every other child) with `node`; null is ignored.
    void setContainer(engine::Node* node);
    engine::Node* getContainer() const { return container; } // retained by the scene graph
    engine::Size getContainerSize() const;
    void setContainerSize(const engine::Size& size);
    // The view's size is its content size.
    engine::Size getViewSize() const { return getContentSize(); }
    void setViewSize(const engine::Size& size) { setContentSize(size); }

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return direction; }
    void setContainerHPos(HPos pos) {
        containerHPos = pos;
        outOfBoundaryAmountDirty = true;
    }
    HPos getContainerHPos() const { return containerHPos; }
    void setContainerVPos(VPos pos) {
        containerVPos = pos;
        outOfBoundaryAmountDirty = true;
    }
    VPos getContainerVPos() const { return containerVPos; }
    void setMargin(float top, float bottom, float left, float right);

    void setDelegate(ScrollViewDelegate* delegate) { this->delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate; } // not owned
    void setBounceable(bool enabled) { bounceEnabled = enabled; }
    bool isBounceable() const { return bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaScrollEnabled; }
    void setClippingToBounds(bool clipping) { clippingToBounds = clipping; }
    bool isClippingToBounds() const { return clippingToBounds; }

    // Registers (or removes) the touch listener and the wheel listener.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener != nullptr; }
    bool isDragging() const { return dragging; }
    bool isTouchMoved() const { return touchMoved; }
    // Touches claimed now (at most MAX_TOUCHES); not owned, compared only.
    const std::vector<engine::Touch*>& getTouches() const { return touches; }

    // The container's position.
    engine::Vec2 getContentOffset() const;
    // Moves the container (clamped to the bounds while bounce is off) and tells the delegate.
    void setContentOffset(const engine::Vec2& offset);
    engine::Vec2 minContainerOffset() const;
    engine::Vec2 maxContainerOffset() const;
    // Scrolls to `target` over `seconds`, ending exactly there.
    void scrollToOffset(const engine::Vec2& target, float seconds, bool attenuated);
    bool isScrolling() const { return autoScrolling || touchMoved; }
    bool isAutoScrolling() const { return autoScrolling; }

    // Whether `node`'s box (in container space) meets the part of the container that shows.
    bool isNodeVisible(const engine::Node* node) const;
    // True when every ancestor is visible (the view itself is not asked).
    bool hasVisibleParents() const;
    // How far the container would have to move back if it were moved by `addition`; cached for
    // a zero addition until the next offset change.
    engine::Vec2 getHowMuchOutOfBoundary(const engine::Vec2& addition = engine::Vec2());
    // Within STOP_EPSILON of the boundary on both axes.
    bool isOutOfBoundary();

    // Pause or resume the container and each of its children (the node's own forms stay).
    using engine::Node::pause;
    using engine::Node::resume;
    void pause(engine::Ref* sender);
    void resume(engine::Ref* sender);

    // The view's rectangle in world space (scales of the view and its ancestors applied).
    engine::Rect getViewRect() const;

    // Touch handlers: virtual so that the list view's overrides hear the listener's calls.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // A wheel turn over the view: scrolls by WHEEL_STEP a notch as a drag would, and settles
    // back into bounds. True when the view took it.
    virtual bool onMouseScroll(engine::EventScroll* event);

    // Child routing: children go into the container, the container itself into the view.
    // (Every form of addChild ends in the one overridden here.)
    using engine::Node::addChild;
    void addChild(engine::Node* child, int localZOrder) override;
    void removeChild(engine::Node* child, bool cleanup = true) override;
    // Empties the container, then the view (the container included), with cleanup.
    void removeAllChildren() override;

    // The view's size; the bounds follow it.
    void setContentSize(const engine::Size& size) override;
    void onEnter() override;
    void update(float dt) override;
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) override;

protected:
    ScrollView() = default;

    // Moves the container by a finger's movement (damped out of bounds, or stopped at the edge
    // when bounce is off).
    void scrollChildren(engine::Vec2 delta);
    void gatherTouchMove(const engine::Vec2& delta);
    void startAutoScroll(const engine::Vec2& delta, float seconds, bool attenuated, bool exactEnd);
    void startInertiaScroll(const engine::Vec2& velocity);
    void startBounceBackIfNeeded();
    void processAutoScrolling(float dt);
    bool isNecessaryAutoScrollBrake();
    void moveInnerContainer(const engine::Vec2& delta);
    engine::Vec2 flattenByDirection(engine::Vec2 vector) const;
    // The velocity of the samples; zero when there are none or they span VELOCITY_TIME_WINDOW.
    engine::Vec2 calculateTouchMoveVelocity() const;
    // A touch's current point (first) and previous point in the view's space.
    void localTouchPoints(const engine::Touch* touch, engine::Vec2& current,
                          engine::Vec2& previous) const;
    bool containsLocal(const engine::Vec2& point) const;
    // Drops the touches the dispatcher no longer holds for this view: fingers that lifted while
    // the view could not hear it (hidden, off stage). Otherwise they would count against the
    // claimed touches, and keep a new finger from dragging, for good.
    void forgetLiftedTouches();
    // One end of the container's range: `offset` for a container of the scaled size `scaled`,
    // except along an axis where the container (with its margins) is shorter than the view and
    // stands where its alignment puts it.
    engine::Vec2 alignedOffset(engine::Vec2 offset, const engine::Size& scaled) const;

    ScrollViewDelegate* delegate = nullptr; // not owned
    Direction direction = Direction::Both;
    engine::Node* container = nullptr; // retained by the scene graph
    HPos containerHPos = HPos::Left;
    VPos containerVPos = VPos::Top;
    bool dragging = false;
    bool touchMoved = false;
    bool clippingToBounds = true;
    std::vector<engine::Touch*> touches; // not owned; held by the dispatcher's claim
    // The clip that was active around the last drawing of the children, and whether there was one.
    engine::Rect parentScissorRect;
    bool scissorRestored = false;

    // The listeners belong to the event dispatcher; retained here too, so that the pointers stay
    // valid after the node's cleanup unregisters them.
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::RefPtr<engine::EventListenerScroll> scrollListener;

    float topMargin = 0;
    float bottomMargin = 0;
    float leftMargin = 0;
    float rightMargin = 0;

    std::deque<engine::Vec2> touchMoveDisplacements; // at most MOVE_SAMPLES
    std::deque<float> touchMoveTimeDeltas;           // seconds; in step with the displacements
    std::int64_t touchMovePreviousTimestamp = 0;     // engine::Clock milliseconds

    bool autoScrolling = false;
    bool autoScrollAttenuate = true;
    bool autoScrollExactEnd = false;
    engine::Vec2 autoScrollStartPosition;
    engine::Vec2 autoScrollTargetDelta;
    float autoScrollTotalTime = 0;
    float autoScrollAccumulatedTime = 0;
    bool autoScrollCurrentlyOutOfBoundary = false;
    bool autoScrollBraking = false;
    engine::Vec2 autoScrollBrakingStartPosition;

    bool inertiaScrollEnabled = true;
    bool bounceEnabled = true;

    engine::Vec2 outOfBoundaryAmount;
    bool outOfBoundaryAmountDirty = true;
};
