/*
 * Moves a container node behind a fixed view: it follows a finger or the wheel, glides on after a
 * flick, springs back or stops at the edges, and is clipped to the view when drawn. A press claims
 * a touch, its moves shift the container and leave timed samples, and its end turns those samples
 * into an inertia scroll or a bounce back. These automatic scrolls advance in the frame callback,
 * which is scheduled when one starts and dropped once none runs. Drags, wheel steps and automatic
 * scrolls all reach the container through setContentOffset. The overshoot at the edges is cached,
 * so code that changes the container's place or size, the view size or the margins has to mark it
 * dirty.
 */
#include "ui/list/ScrollView.h"

#include "engine/app/Clock.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerScroll.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventScroll.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <new>

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// An overshoot within the epsilon on both axes counts as none, so that rounding at an edge does
// not set off a brake or a bounce back.
bool beyondStopEpsilon(const Vec2& amount) {
    return std::fabs(amount.x) > ScrollView::STOP_EPSILON ||
           std::fabs(amount.y) > ScrollView::STOP_EPSILON;
}

// The anchor that places a node, or none when its anchor does not count for positioning.
Vec2 positioningAnchor(const Node& node) {
    return node.isIgnoreAnchorPointForPosition() ? Vec2() : node.getAnchorPoint();
}

} // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return engine::createAutoreleased(new (std::nothrow) ScrollView(), [&](ScrollView* view) {
        return view->initWithViewSize(viewSize, container);
    });
}

ScrollView* ScrollView::create() {
    return create(Size(DEFAULT_VIEW_SIZE, DEFAULT_VIEW_SIZE), nullptr);
}

ScrollView::~ScrollView() {
    // The node's own teardown unregisters the listeners; their handlers must not outlive it.
    if (touchListener) {
        touchListener->onTouchBegan = nullptr;
        touchListener->onTouchMoved = nullptr;
        touchListener->onTouchEnded = nullptr;
        touchListener->onTouchCancelled = nullptr;
    }
    if (scrollListener) {
        scrollListener->onScroll = nullptr;
    }
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* containerNode) {
    if (!Layer::init()) {
        return false;
    }
    if (!containerNode) {
        containerNode = engine::Layer::create();
        if (!containerNode) {
            return false;
        }
        // Makes the position of the default container mean its lower-left corner. A container
        // passed in by the caller keeps its own anchor settings here, whereas setContainer forces
        // them to the same values.
        containerNode->setIgnoreAnchorPointForPosition(false);
        containerNode->setAnchorPoint(Vec2(0, 0));
    }
    // Set before addChild, which puts the container under the view itself but passes other nodes
    // on to the container.
    container = containerNode;
    setContentSize(viewSize);
    setTouchEnabled(true);
    container->setPosition(Vec2(0, 0));
    addChild(container);
    return true;
}

void ScrollView::setContainer(Node* node) {
    if (!node) {
        return;
    }
    const engine::RefPtr<Node> keep(node); // it may be a child of the old container
    // This also nulls `container`, so the new node has to be assigned before addChild is called.
    // The node keeps the position it came with; callers who want it elsewhere set the offset
    // afterwards.
    removeAllChildren();
    container = node;
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    addChild(container);
    outOfBoundaryAmountDirty = true;
}

Size ScrollView::getContainerSize() const {
    return container ? container->getContentSize() : Size();
}

void ScrollView::setContainerSize(const Size& size) {
    if (container) {
        container->setContentSize(size);
        outOfBoundaryAmountDirty = true;
    }
}

void ScrollView::setDirection(Direction newDirection) {
    direction = newDirection;
}

void ScrollView::setMargin(float top, float bottom, float left, float right) {
    topMargin = top;
    bottomMargin = bottom;
    leftMargin = left;
    rightMargin = right;
    outOfBoundaryAmountDirty = true;
}

void ScrollView::setTouchEnabled(bool enabled) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The old pair is removed first, so that enabling twice leaves one pair of listeners and a
    // move is not applied twice.
    if (touchListener) {
        dispatcher->removeEventListener(touchListener);
        touchListener.reset();
    }
    if (scrollListener) {
        dispatcher->removeEventListener(scrollListener);
        scrollListener.reset();
    }
    if (!enabled) {
        // With the listener gone, no end will arrive for fingers still down, so their state is
        // dropped here. An automatic scroll that is already running goes on.
        touches.clear();
        dragging = false;
        touchMoved = false;
        return;
    }
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    engine::EventListenerScroll* wheel = engine::EventListenerScroll::create();
    // Both listeners or neither: if one cannot be made, the view stays deaf and both members stay
    // empty.
    if (!listener || !wheel) {
        return;
    }
    listener->setSwallowTouches(true);
    // Through the virtual handlers, so that a subclass's overrides hear the touches.
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        return onTouchBegan(t, e);
    };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
        onTouchCancelled(t, e);
    };
    wheel->onScroll = [this](engine::EventScroll* e) {
        if (onMouseScroll(e)) {
            e->stopPropagation();
        }
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    dispatcher->addEventListenerWithSceneGraphPriority(wheel, this);
    touchListener = listener;
    scrollListener = wheel;
}

Vec2 ScrollView::getContentOffset() const {
    return container ? container->getPosition() : Vec2();
}

// Without bounce the offset is clamped to the range between minContainerOffset and
// maxContainerOffset; with bounce it may lie outside, and the overshoot is settled later. The
// delegate is told last, so it reads the new offset, and it is told even when the position did not
// change.
void ScrollView::setContentOffset(const Vec2& offset) {
    if (!container) {
        return;
    }
    outOfBoundaryAmountDirty = true;
    Vec2 target = offset;
    if (!bounceEnabled) {
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        target.x = std::max(minOffset.x, std::min(maxOffset.x, target.x));
        target.y = std::max(minOffset.y, std::min(maxOffset.y, target.y));
    }
    container->setPosition(target);
    if (delegate) {
        delegate->scrollViewDidScroll(this);
    }
}

// The offset at which the container's right and top edges meet those of the view. With anchor (0,
// 0), a view 300 high and content 500 high, y is 300 - 500 = -200, while maxContainerOffset gives
// 0, so y runs from -200 to 0.
Vec2 ScrollView::minContainerOffset() const {
    if (!container) {
        return Vec2();
    }
    const Vec2 anchor = positioningAnchor(*container);
    const Size scaled(container->getContentSize().width * container->getScaleX(),
                      container->getContentSize().height * container->getScaleY());
    const Size view = getViewSize();
    return alignedOffset(Vec2(view.width - (1 - anchor.x) * scaled.width,
                              view.height - (1 - anchor.y) * scaled.height),
                         scaled);
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!container) {
        return Vec2();
    }
    const Vec2 anchor = positioningAnchor(*container);
    const Size scaled(container->getContentSize().width * container->getScaleX(),
                      container->getContentSize().height * container->getScaleY());
    return alignedOffset(Vec2(anchor.x * scaled.width, anchor.y * scaled.height), scaled);
}

// Content smaller than the view has no room to scroll, so minimum and maximum are replaced by the
// same resting place and the clamp pins it there. For example, content 100 high in a view 300 high
// without margins rests at y = 200 with VPos::Top and at 0 with VPos::Bottom.
Vec2 ScrollView::alignedOffset(Vec2 offset, const Size& scaled) const {
    const Size view = getViewSize();
    const float totalWidth = scaled.width + leftMargin + rightMargin;
    const float totalHeight = scaled.height + topMargin + bottomMargin;
    if (totalWidth < view.width) {
        if (containerHPos == HPos::Right) {
            offset.x = view.width - totalWidth;
        } else if (containerHPos == HPos::Left) {
            offset.x = 0;
        }
    }
    if (totalHeight < view.height) {
        if (containerVPos == VPos::Bottom) {
            offset.y = 0;
        } else if (containerVPos == VPos::Top) {
            offset.y = view.height - totalHeight;
        }
    }
    return offset;
}

// The target becomes a distance from the present offset, and movement across the scroll direction
// is dropped. With 0 seconds the container arrives at the next frame, not within this call.
void ScrollView::scrollToOffset(const Vec2& target, float seconds, bool attenuated) {
    startAutoScroll(target - getContentOffset(), seconds, attenuated, true);
}

// Compares in the container's coordinates, so the node should be a direct child of a container
// that is unscaled and anchored at its lower-left corner. With offset (0, -100) and a view of 200
// by 300, the visible part is the rectangle from (0, 100) to (200, 400).
bool ScrollView::isNodeVisible(const Node* node) const {
    if (!node) {
        return false;
    }
    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    const Rect shown(-offset.x, -offset.y, view.width, view.height);
    return shown.intersectsRect(node->getBoundingBox());
}

bool ScrollView::hasVisibleParents() const {
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    return true;
}

// Returns the correction that would bring the container back into bounds after moving by
// `addition`, not the overshoot itself: 15 points too far up gives y = -15. Callers add the result
// to a move or use it as the distance of a bounce back.
Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) {
    const bool zero = addition.x == 0 && addition.y == 0;
    // The cache holds the answer for no addition alone; a trial move is computed afresh and leaves
    // the cache as it is.
    if (zero && !outOfBoundaryAmountDirty) {
        return outOfBoundaryAmount;
    }
    if (!container) {
        return Vec2();
    }
    const Size view = getViewSize();
    float leftBoundary = leftMargin;
    float rightBoundary = view.width - rightMargin;
    float topBoundary = view.height - topMargin;
    float bottomBoundary = bottomMargin;
    const float totalWidth =
        container->getContentSize().width * container->getScaleX() + leftMargin + rightMargin;
    const float totalHeight =
        container->getContentSize().height * container->getScaleY() + topMargin + bottomMargin;
    // Small content gets boundaries drawn in to its own size, so that just one place counts as in
    // bounds. With content 100 high in a view 300 high, no margins and VPos::Top, the bottom
    // boundary rises from 0 to 200; resting at y = 0 then yields a correction of +200.
    if (totalWidth < view.width) {
        if (containerHPos == HPos::Right) {
            leftBoundary += view.width - totalWidth;
        } else if (containerHPos == HPos::Left) {
            rightBoundary -= view.width - totalWidth;
        }
    }
    if (totalHeight < view.height) {
        if (containerVPos == VPos::Bottom) {
            topBoundary -= view.height - totalHeight;
        } else if (containerVPos == VPos::Top) {
            bottomBoundary += view.height - totalHeight;
        }
    }

    const Vec2 anchor = positioningAnchor(*container);
    const Size size = container->getContentSize();
    const Vec2 position = container->getPosition();
    const float x0 = position.x - anchor.x * size.width + addition.x;
    const float x1 = x0 + size.width;
    const float y0 = position.y - anchor.y * size.height + addition.y;
    const float y1 = y0 + size.height;

    Vec2 out;
    if (x0 > leftBoundary) {
        out.x = leftBoundary - x0;
    } else if (x1 < rightBoundary) {
        out.x = rightBoundary - x1;
    }
    if (y1 < topBoundary) {
        out.y = topBoundary - y1;
    } else if (y0 > bottomBoundary) {
        out.y = bottomBoundary - y0;
    }
    if (zero) {
        outOfBoundaryAmount = out;
        outOfBoundaryAmountDirty = false;
    }
    return out;
}

bool ScrollView::isOutOfBoundary() {
    return beyondStopEpsilon(getHowMuchOutOfBoundary());
}

void ScrollView::pause(engine::Ref* /*sender*/) {
    if (!container) {
        return;
    }
    container->pause();
    // Reaches the container and its direct children; nodes deeper down are not visited. resume
    // covers the same nodes in the reverse order.
    for (Node* child : container->getChildren()) {
        child->pause();
    }
}

void ScrollView::resume(engine::Ref* /*sender*/) {
    if (!container) {
        return;
    }
    for (Node* child : container->getChildren()) {
        child->resume();
    }
    container->resume();
}

Rect ScrollView::getViewRect() const {
    // In world coordinates, because it is compared with touch locations and used as the scissor
    // rectangle. The size is the view size times the scales of the view and its ancestors. For
    // example, an origin x of 100 with a scaled width of -40 becomes x = 60 and width 40.
    Vec2 origin = convertToWorldSpace(Vec2(0, 0));
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        scaleX *= ancestor->getScaleX();
        scaleY *= ancestor->getScaleY();
    }
    const Size view = getViewSize();
    float width = view.width * scaleX;
    float height = view.height * scaleY;
    // A mirrored view extends the other way from its origin.
    if (scaleX < 0) {
        origin.x += width;
        width = -width;
    }
    if (scaleY < 0) {
        origin.y += height;
        height = -height;
    }
    return Rect(origin, Size(width, height));
}

// --- Touches ---------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    // Done before the checks below, because a touch whose end was not recorded would otherwise
    // fill the touch limit or keep `touchMoved` set, and new presses would be refused.
    forgetLiftedTouches();
    if (!isVisible() || !hasVisibleParents() || touches.size() >= MAX_TOUCHES || touchMoved ||
        !getViewRect().containsPoint(touch->getLocation())) {
        return false;
    }
    // A press halts a running scroll where it stands; the next update then drops the frame
    // callback. Old samples are cleared too, so that the flick speed comes from movement after
    // this press.
    autoScrolling = false;
    touchMovePreviousTimestamp = engine::Clock::getTimeInMilliseconds();
    touchMoveDisplacements.clear();
    touchMoveTimeDeltas.clear();

    if (std::find(touches.begin(), touches.end(), touch) == touches.end()) {
        touches.push_back(touch);
    }
    // Only a lone finger can turn into a drag. Once a second one lands, `dragging` stays false
    // until all are lifted and a new press begins, though moves of either finger still shift the
    // container.
    if (touches.size() == 1) {
        dragging = true;
        touchMoved = false;
    } else {
        dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (!isVisible() || std::find(touches.begin(), touches.end(), touch) == touches.end()) {
        return;
    }
    Vec2 current;
    Vec2 previous;
    localTouchPoints(touch, current, previous);
    // A finger that has slid outside the view no longer moves the content or adds samples, but the
    // touch stays tracked and moves it again on return.
    if (containsLocal(current)) {
        const Vec2 delta = current - previous;
        scrollChildren(delta);
        gatherTouchMove(delta);
    }

    if (touches.size() != 1 || touches.front() != touch || !dragging || touchMoved) {
        return;
    }
    // The distance from the start of the touch is turned into inches, so that the threshold feels
    // alike on screens of different density: 32 points at 2 pixels per point are 64 pixels, which
    // at 320 dpi is 0.2 inch. The content already follows the finger before this threshold;
    // crossing it only sets `touchMoved`, after which further presses are refused.
    const engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    const float dpi = glView ? glView->getDPI() : 160.0f;
    const float pixelsPerUnitX = glView ? glView->getScaleX() : 1.0f;
    const float pixelsPerUnitY = glView ? glView->getScaleY() : 1.0f;
    const Vec2 moved = touch->getLocation() - touch->getStartLocation();
    const float dx = moved.x * pixelsPerUnitX;
    const float dy = moved.y * pixelsPerUnitY;
    float pixels = 0;
    switch (direction) {
    case Direction::Both:
        pixels = std::sqrt(dx * dx + dy * dy);
        break;
    case Direction::Vertical:
        pixels = std::fabs(dy);
        break;
    case Direction::Horizontal:
        pixels = std::fabs(dx);
        break;
    default:
        return;
    }
    if (pixels / dpi > MOVE_INCH) {
        touchMoved = true;
    }
}

void ScrollView::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    // A view hidden under the finger leaves here with the touch still listed; forgetLiftedTouches
    // drops it at the next press.
    if (!isVisible() || std::find(touches.begin(), touches.end(), touch) == touches.end()) {
        return;
    }
    const engine::RefPtr<ScrollView> keep(this); // the delegate may let the view go
    {
        Vec2 current;
        Vec2 previous;
        localTouchPoints(touch, current, previous);
        if (containsLocal(current)) {
            // The lift is a sample of its own. A finger held still before lifting adds a long time
            // with little movement, which lowers the speed or pushes the total past the time
            // window, so no flick results.
            gatherTouchMove(current - previous);
        }
        const Vec2 out = getHowMuchOutOfBoundary();
        const Size view = getViewSize();
        // Content pulled far past an edge goes straight back, however fast the finger was.
        const bool farOut =
            (out.x != 0 || out.y != 0) && (std::fabs(out.x) > view.width * FAR_OUT_FRACTION ||
                                           std::fabs(out.y) > view.height * FAR_OUT_FRACTION);
        const Vec2 velocity = calculateTouchMoveVelocity();
        if (inertiaScrollEnabled && !farOut && (velocity.x != 0 || velocity.y != 0)) {
            startInertiaScroll(velocity);
        } else {
            startBounceBackIfNeeded();
        }
    }
    // (The delegate may have disabled touch meanwhile, which forgets every touch.)
    const auto found = std::find(touches.begin(), touches.end(), touch);
    if (found != touches.end()) {
        touches.erase(found);
    }
    if (touches.empty()) {
        dragging = false;
        touchMoved = false;
    }
}

void ScrollView::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // This class's end, not an override's: a cancelled touch is no tap.
    ScrollView::onTouchEnded(touch, event);
}

bool ScrollView::onMouseScroll(engine::EventScroll* event) {
    if (!container || !isVisible() || !hasVisibleParents() ||
        !getViewRect().containsPoint(event->getLocation())) {
        return false;
    }
    // A finger holding the view owns its movement; the turn is taken and does nothing.
    if (!touches.empty()) {
        return true;
    }
    // The step is the wheel value times WHEEL_STEP with its sign turned: a vertical value of 1
    // moves the container down by one step. The sideways substitution below keeps the sign, so the
    // same turn moves a horizontal list to the right.
    Vec2 delta(-event->getScrollX() * WHEEL_STEP, -event->getScrollY() * WHEEL_STEP);
    // A plain wheel has no sideways axis: in a sideways list it turns the list instead.
    if (direction == Direction::Horizontal && event->getScrollX() == 0) {
        delta.x = event->getScrollY() * WHEEL_STEP;
    }
    const engine::RefPtr<ScrollView> keep(this); // the delegate may let the view go
    // As a finger would: pressing stops a running scroll, the step moves the container (damped
    // or stopped at the edges), and letting go settles it back into bounds.
    autoScrolling = false;
    scrollChildren(delta);
    startBounceBackIfNeeded();
    return true;
}

// Drops the touches that the listener no longer claims, and ends the drag state when none remains,
// as onTouchEnded does.
void ScrollView::forgetLiftedTouches() {
    if (!touchListener) {
        return;
    }
    const auto lifted = std::remove_if(touches.begin(), touches.end(), [this](engine::Touch* t) {
        return !touchListener->isClaimed(t);
    });
    if (lifted == touches.end()) {
        return;
    }
    touches.erase(lifted, touches.end());
    if (touches.empty()) {
        dragging = false;
        touchMoved = false;
    }
}

void ScrollView::localTouchPoints(const engine::Touch* touch, Vec2& current, Vec2& previous) const {
    current = convertToNodeSpace(touch->getLocation());
    previous = convertToNodeSpace(touch->getPreviousLocation());
}

bool ScrollView::containsLocal(const Vec2& point) const {
    const Size view = getViewSize();
    return Rect(0, 0, view.width, view.height).containsPoint(point);
}

// --- Movement ------------------------------------------------------------------------------

Vec2 ScrollView::flattenByDirection(Vec2 vector) const {
    if (direction == Direction::Vertical) {
        vector.x = 0;
    } else if (direction == Direction::Horizontal) {
        vector.y = 0;
    }
    return vector;
}

void ScrollView::scrollChildren(Vec2 delta) {
    if (!container) {
        return;
    }
    // With bounce, an axis already out of bounds follows the finger at a reduced rate, while the
    // other axis moves in full.
    if (bounceEnabled) {
        const Vec2 out = getHowMuchOutOfBoundary();
        if (out.x != 0) {
            delta.x *= OUT_OF_BOUNDARY_DAMPING;
        }
        if (out.y != 0) {
            delta.y *= OUT_OF_BOUNDARY_DAMPING;
        }
    } else {
        // The correction for the planned move trims it to end on the edge. With y = -10, an upper
        // limit of 0 and a move of +25, the container would stand at 15; the correction is -15, so
        // it moves 10.
        delta += getHowMuchOutOfBoundary(delta);
    }
    delta = flattenByDirection(delta);
    setContentOffset(container->getPosition() + delta);
}

void ScrollView::gatherTouchMove(const Vec2& delta) {
    // Makes room for one more, so at most MOVE_SAMPLES are kept. The two queues are filled and
    // emptied together; each displacement belongs to the time at the same index.
    while (touchMoveDisplacements.size() > MOVE_SAMPLES - 1) {
        touchMoveDisplacements.pop_front();
        touchMoveTimeDeltas.pop_front();
    }
    touchMoveDisplacements.push_back(delta);
    const std::int64_t now = engine::Clock::getTimeInMilliseconds();
    touchMoveTimeDeltas.push_back(static_cast<float>(now - touchMovePreviousTimestamp) / 1000.0f);
    touchMovePreviousTimestamp = now;
}

Vec2 ScrollView::calculateTouchMoveVelocity() const {
    float totalTime = 0;
    for (float seconds : touchMoveTimeDeltas) {
        totalTime += seconds;
    }
    // No samples or no elapsed time would mean dividing by zero, and a total at or above the
    // window counts as a slow movement. Otherwise the speed is distance over time: 30 points in
    // 0.1 s give 300 points per second.
    if (touchMoveTimeDeltas.empty() || totalTime == 0 || totalTime >= VELOCITY_TIME_WINDOW) {
        return Vec2();
    }
    Vec2 total;
    for (const Vec2& displacement : touchMoveDisplacements) {
        total += displacement;
    }
    return total / totalTime;
}

void ScrollView::startInertiaScroll(const Vec2& velocity) {
    Vec2 move = velocity * INERTIA_MOVEMENT_FACTOR;
    const Vec2 out = getHowMuchOutOfBoundary();
    // The minimum speed applies in bounds only. From outside, even a slow scroll is started,
    // damped, because its end is what triggers the bounce back.
    if (out.x != 0 || out.y != 0) {
        move *= OUT_OF_BOUNDARY_DAMPING;
    } else if (velocity.x * velocity.x + velocity.y * velocity.y < MIN_INERTIA_SPEED_SQUARED) {
        return;
    }
    // The duration grows with the fourth root of the speed, so faster flicks last only slightly
    // longer: 80 points per second give 16^0.25 = 2 s, and 405 give 81^0.25 = 3 s.
    const float seconds = std::pow(velocity.length() / 5.0f, 0.25f);
    startAutoScroll(move, seconds, true, false);
}

void ScrollView::startBounceBackIfNeeded() {
    if (bounceEnabled && isOutOfBoundary()) {
        startAutoScroll(getHowMuchOutOfBoundary(), BOUNCE_BACK_SECONDS, true, false);
    }
}

// Replaces any scroll in progress. Places are later computed from the start position stored here
// rather than step by step, so an offset set by others during the scroll is overwritten at the
// next frame. `exactEnd` makes the last frame land on the target itself.
void ScrollView::startAutoScroll(const Vec2& delta, float seconds, bool attenuated, bool exactEnd) {
    if (!container) {
        return;
    }
    autoScrolling = true;
    autoScrollTargetDelta = flattenByDirection(delta);
    autoScrollAttenuate = attenuated;
    autoScrollExactEnd = exactEnd;
    autoScrollStartPosition = container->getPosition();
    autoScrollTotalTime = seconds;
    autoScrollAccumulatedTime = 0;
    autoScrollBraking = false;
    autoScrollBrakingStartPosition = Vec2();
    // A scroll that starts out of bounds and would also end there brakes from its first frame. A
    // bounce back ends in bounds and so does not take this branch.
    if (isOutOfBoundary() && beyondStopEpsilon(getHowMuchOutOfBoundary(autoScrollTargetDelta))) {
        autoScrollCurrentlyOutOfBoundary = true;
        autoScrollBraking = true;
        autoScrollBrakingStartPosition = container->getPosition();
    }
    // The frame callback lives only while a scroll runs, so a still list lets the host sleep.
    scheduleUpdate();
}

// Once braking has begun it lasts until the scroll is replaced. The flag for being out of bounds
// makes the crossing count once, at the moment the container leaves, and that position becomes the
// point from which the braked distance is measured.
bool ScrollView::isNecessaryAutoScrollBrake() {
    if (autoScrollBraking) {
        return true;
    }
    if (isOutOfBoundary()) {
        if (!autoScrollCurrentlyOutOfBoundary) {
            autoScrollCurrentlyOutOfBoundary = true;
            autoScrollBraking = true;
            autoScrollBrakingStartPosition = container->getPosition();
            return true;
        }
    } else {
        autoScrollCurrentlyOutOfBoundary = false;
    }
    return false;
}

void ScrollView::processAutoScrolling(float dt) {
    if (!container) {
        autoScrolling = false;
        return;
    }
    const float brakingFactor = isNecessaryAutoScrollBrake() ? BRAKING_FACTOR : 1.0f;
    autoScrollAccumulatedTime += dt / brakingFactor;
    // A duration of zero counts as finished, which also avoids dividing by zero.
    float progress = autoScrollTotalTime > 0
                         ? std::min(autoScrollAccumulatedTime / autoScrollTotalTime, 1.0f)
                         : 1.0f;
    // Eases out with a fifth power: at half the time, (-0.5)^5 + 1 = 0.969, so about 97 percent of
    // the way is already covered.
    if (autoScrollAttenuate) {
        const float remaining = progress - 1;
        progress = remaining * remaining * remaining * remaining * remaining + 1;
    }

    const Vec2 current = container->getPosition();
    Vec2 newPosition = autoScrollStartPosition + autoScrollTargetDelta * progress;
    const bool reachedEnd = std::fabs(progress - 1) <= STOP_EPSILON;
    if (reachedEnd) {
        const Vec2 out = getHowMuchOutOfBoundary(newPosition - current);
        if (out.x != 0 || out.y != 0 || autoScrollExactEnd) {
            newPosition = autoScrollStartPosition + autoScrollTargetDelta;
        }
    }

    bool finished = reachedEnd;
    // While braking, the distance from the braking point is scaled by the same factor that the
    // elapsed time was divided by. Without braking the factor is 1 and the formula gives
    // `newPosition` back, whatever the braking start holds.
    if (bounceEnabled) {
        newPosition = autoScrollBrakingStartPosition +
                      (newPosition - autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        const Vec2 out = getHowMuchOutOfBoundary(newPosition - current);
        // Without bounce the scroll ends early, exactly on the edge it ran into.
        if (beyondStopEpsilon(out)) {
            newPosition += out;
            finished = true;
        }
    }

    if (finished) {
        // Cleared before the move, because the move calls the delegate, which may start a scroll
        // of its own; clearing the flag afterwards would cancel that one.
        autoScrolling = false;
    }
    moveInnerContainer(newPosition - current);
    // Checked after the move, when the overshoot reflects the final position. This sets
    // `autoScrolling` again, so the frame callback stays scheduled for the way back.
    if (finished && bounceEnabled && isOutOfBoundary()) {
        startAutoScroll(getHowMuchOutOfBoundary(), BOUNCE_BACK_SECONDS, true, false);
    }
}

void ScrollView::moveInnerContainer(const Vec2& delta) {
    if (container) {
        setContentOffset(container->getPosition() + flattenByDirection(delta));
    }
}

void ScrollView::update(float dt) {
    const engine::RefPtr<ScrollView> keep(this); // the delegate may let the view go
    if (autoScrolling) {
        processAutoScrolling(dt);
    }
    // Tested again rather than in an else, since the step above may have finished the scroll or
    // started another.
    if (!autoScrolling) {
        unscheduleUpdate();
    }
}

void ScrollView::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    // The view size sets the boundaries, so the cached overshoot no longer holds.
    outOfBoundaryAmountDirty = true;
}

void ScrollView::onEnter() {
    Layer::onEnter();
    // A scroll interrupted by a cleanup (which drops the frame callback) goes on.
    if (autoScrolling) {
        scheduleUpdate();
    }
}

// --- Children and drawing ------------------------------------------------------------------

void ScrollView::addChild(Node* child, int localZOrder) {
    // Callers add content to the view and it lands in the container, where it scrolls. Without a
    // container the child is attached to the view itself and stays put.
    if (child == container || !container) {
        Layer::addChild(child, localZOrder);
    } else {
        container->addChild(child, localZOrder);
    }
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!child) {
        return;
    }
    // Mirrors addChild: a direct child, the container included, is taken from the view, and other
    // nodes are looked for in the container. Removing the container leaves the view without one,
    // and the scrolling methods then do nothing.
    if (child->getParent() == this) {
        if (child == container) {
            container = nullptr;
        }
        Layer::removeChild(child, cleanup);
    } else if (container) {
        container->removeChild(child, cleanup);
    }
}

// Empties the container and removes it as well, so content added afterwards does not scroll until
// setContainer supplies a new one.
void ScrollView::removeAllChildren() {
    if (container) {
        container->removeAllChildrenWithCleanup(true);
    }
    Layer::removeAllChildrenWithCleanup(true);
    container = nullptr;
}

void ScrollView::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) {
    if (!renderer || !clippingToBounds || !isVisible()) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    const Rect viewRect = getViewRect();
    scissorRestored = renderer->isScissorEnabled();
    if (scissorRestored) {
        parentScissorRect = renderer->getScissorRect();
    }
    // Nested clips only shrink: inside an enclosing clip the children show in the overlap of the
    // two, and nowhere when they do not meet.
    renderer->pushScissor(viewRect);
    Layer::visit(renderer, parentTransform);
    renderer->popScissor();
}
