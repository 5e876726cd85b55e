/*
 * Carries the scene tree: placement, colour, child order, life on stage, drawing, and the actions
 * and callbacks tied to a node. A parent holds one reference to each child, while a child's parent
 * pointer is bare. Transforms and child order are marked dirty and worked out when next needed.
 * Drawing takes two kinds of walk through visit: a measure, which records each node's box and
 * collects damaged areas, and a draw, which can skip subtrees outside the damage. Callbacks may
 * change the tree, so enter, exit and cleanup go over a snapshot and check each child's parent
 * again.
 */
#include "engine/nodes/Node.h"

#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <new>
#include <numbers>

namespace engine {
namespace {

// Raised through bumpChangeSerial when something on stage changes, so two equal readings of
// getChangeSerial mean no change was noted in between.
std::atomic<std::uint64_t> changeSerial{1};
// Order of arrival among siblings; one counter for all nodes, so it only ever grows.
std::uint64_t arrivalCounter = 0;

std::uint8_t multiplyChannel(std::uint8_t own, std::uint8_t parent) {
    // Adding 127 rounds to the nearest value: 150 by 100 gives 15127 / 255 = 59, where plain
    // division would give 58. The product is an int, so it cannot overflow.
    return static_cast<std::uint8_t>((own * parent + 127) / 255);
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// A child must exist, have no parent, and not be the parent itself or one of its ancestors.
bool canAdopt(const Node* parent, const Node* child) {
    assert(child && "Node: addChild of null");
    if (!child) {
        return false;
    }
    assert(!child->getParent() && "Node: addChild of a node that already has a parent");
    if (child->getParent()) {
        return false;
    }
    // Starting at the parent itself also catches a node added to itself. A cycle would make walks
    // up the parents, as in getScene, endless.
    for (const Node* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
        assert(ancestor != child && "Node: addChild of itself or of one of its ancestors");
        if (ancestor == child) {
            return false;
        }
    }
    return true;
}

// Keeps the children met at the start of a walk alive through callbacks that may remove them.
std::vector<RefPtr<Node>> snapshotOf(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}

} // namespace

Node* Node::create() {
    return createAutoreleased(new (std::nothrow) Node(), [&](Node* node) { return node->init(); });
}

Node::Node() {
    Director* director = Director::getInstance();
    scheduler = director->getScheduler();
    actionManager = director->getActionManager();
    eventDispatcher = director->getEventDispatcher();
    // Held for the node's whole life, because the destructor still calls all three.
    scheduler->retain();
    actionManager->retain();
    eventDispatcher->retain();
}

Node::~Node() {
    for (Node* child : children) {
        // A child held elsewhere outlives this node, so its parent pointer is cleared before the
        // release. The children get no onExit or cleanup from here.
        child->parent = nullptr;
        child->release();
    }
    children.clear();
    // Nothing may call back into a node that is gone, even one dropped without a cleanup.
    actionManager->removeAllActionsFromTarget(this);
    scheduler->unscheduleAllForTarget(this);
    eventDispatcher->removeEventListenersForTarget(this);
    eventDispatcher->release();
    actionManager->release();
    scheduler->release();
}

bool Node::init() {
    return true;
}

void Node::noteVisibleChange() {
    // Set off stage too, so the change is still known at the first measure after the node enters.
    lookChanged = true;
    if (running) {
        bumpChangeSerial();
    }
}

void Node::bumpChangeSerial() {
    changeSerial.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Node::getChangeSerial() {
    return changeSerial.load(std::memory_order_relaxed);
}

// ---- Transform

void Node::markTransformDirty() {
    // Only this node's cache is marked: it maps to the parent, and descendants multiply the chain
    // anew whenever they need a world position.
    transformDirty = true;
    noteVisibleChange();
}

void Node::setPosition(const Vec2& position) {
    // Setting the same value again causes no redraw; the setters below return early in the same
    // way.
    if (position == this->position) {
        return;
    }
    this->position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchorPoint) {
        return;
    }
    anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition) {
        return;
    }
    ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize) {
        return;
    }
    contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == this->scaleX && scaleY == this->scaleY) {
        return;
    }
    this->scaleX = scaleX;
    this->scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, scaleY);
}

void Node::setScaleY(float scaleY) {
    setScale(scaleX, scaleY);
}

float Node::getScale() const {
    assert(scaleX == scaleY && "Node: getScale with different x and y scales");
    return scaleX;
}

void Node::setRotation(float degrees) {
    if (degrees == rotation) {
        return;
    }
    rotation = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (degrees == skewX) {
        return;
    }
    skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (degrees == skewY) {
        return;
    }
    skewY = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == this->visible) {
        return;
    }
    this->visible = visible;
    noteVisibleChange();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty) {
        return transform;
    }
    // Content space -> parent space: move the anchor to the origin, scale, skew, rotate
    // (clockwise on a y-up screen), then move the anchor to the position. With the anchor
    // ignored for positioning, `position` is where the content's lower-left corner would be.
    const Vec2 anchor = getAnchorPointInPoints();
    // For content of 100 by 50 with a centred anchor, anchor is (50, 25). Unscaled, a position of
    // (200, 100) puts the content's corner at (150, 75); with the anchor ignored, origin becomes
    // (250, 125) and the corner lies at (200, 100). Scale and rotation work about the anchor
    // either way.
    const Vec2 origin = ignoreAnchorPointForPosition ? position + anchor : position;
    const float angle = radians(rotation);
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    const AffineTransform rotate{cosine, -sine, sine, cosine, 0, 0};
    AffineTransform shape = rotate;
    if (skewX != 0 || skewY != 0) {
        const AffineTransform skew{1, std::tan(radians(skewY)), std::tan(radians(skewX)), 1, 0, 0};
        shape = rotate * skew;
    }
    transform = AffineTransform::translation(origin.x, origin.y) * shape *
                AffineTransform::scaling(scaleX, scaleY) *
                AffineTransform::translation(-anchor.x, -anchor.y);
    transformDirty = false;
    return transform;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform result = getNodeToParentTransform();
    for (const Node* node = parent; node; node = node->parent) {
        // Parents go on the left, so the node's own transform applies first: with zero anchors, a
        // child at (10, 0) in a parent at (100, 0) with scale 2 has its origin at x = 2 * 10 + 100
        // = 120.
        result = node->getNodeToParentTransform() * result;
    }
    return result;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(Vec2(), contentSize));
}

// ---- Colour and opacity

std::uint8_t Node::parentDisplayedOpacity() const {
    // 255 is neutral for multiplyChannel: (own * 255 + 127) / 255 gives own back.
    return parent && parent->cascadeOpacityEnabled ? parent->displayedOpacity : 255;
}

Color3B Node::parentDisplayedColor() const {
    return parent && parent->cascadeColorEnabled ? parent->displayedColor : Color3B::WHITE;
}

void Node::setOpacity(std::uint8_t opacity) {
    if (opacity == this->opacity) {
        return;
    }
    this->opacity = opacity;
    updateDisplayedOpacity(parentDisplayedOpacity());
    noteVisibleChange();
}

void Node::setColor(const Color3B& color) {
    if (color == this->color) {
        return;
    }
    this->color = color;
    updateDisplayedColor(parentDisplayedColor());
    noteVisibleChange();
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacityEnabled) {
        return;
    }
    cascadeOpacityEnabled = enabled;
    // The children were computed under the old setting, so they are redone now; with the cascade
    // off they count as having a neutral parent.
    for (Node* child : children) {
        child->updateDisplayedOpacity(enabled ? displayedOpacity : 255);
    }
    noteVisibleChange();
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColorEnabled) {
        return;
    }
    cascadeColorEnabled = enabled;
    for (Node* child : children) {
        child->updateDisplayedColor(enabled ? displayedColor : Color3B::WHITE);
    }
    noteVisibleChange();
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    displayedOpacity = multiplyChannel(opacity, parentOpacity);
    updateDisplayedColorAndOpacity();
    // The cascade stops at a node that has it off. Half opacity under half, 128 by 128, displays
    // as 64.
    if (cascadeOpacityEnabled) {
        for (Node* child : children) {
            child->updateDisplayedOpacity(displayedOpacity);
        }
    }
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor = {multiplyChannel(color.r, parentColor.r),
                      multiplyChannel(color.g, parentColor.g),
                      multiplyChannel(color.b, parentColor.b)};
    updateDisplayedColorAndOpacity();
    if (cascadeColorEnabled) {
        for (Node* child : children) {
            child->updateDisplayedColor(displayedColor);
        }
    }
}

void Node::updateDisplayedColorAndOpacity() {}

// ---- Hierarchy

void Node::addChild(Node* child) {
    assert(child && "Node: addChild of null");
    if (!child) {
        return;
    }
    addChild(child, child->localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that will be refused keeps its old tag; addChild repeats the test and does the
    // refusing.
    if (canAdopt(this, child)) {
        child->tag = tag; // before it enters, so its callbacks see it
    }
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (canAdopt(this, child)) {
        child->name = name;
    }
    addChild(child, localZOrder);
}

// The other overloads end here. The child is linked in and its displayed colour and opacity are
// recomputed before onEnter, so its callbacks see them up to date.
void Node::addChild(Node* child, int localZOrder) {
    if (!canAdopt(this, child)) {
        return;
    }
    insertChild(child, localZOrder);
    child->updateDisplayedOpacity(child->parentDisplayedOpacity());
    child->updateDisplayedColor(child->parentDisplayedColor());
    // The newcomer's place is damaged at the next measure; its parent's other children are not.
    child->lookChanged = true;
    if (running) {
        bumpChangeSerial();
    }
    if (running) {
        child->onEnter();
        // onEnter may already have removed the child again. If this node has not finished its own
        // transition, the child is told later, by this node's onEnterTransitionDidFinish.
        if (enterTransitionFinished && child->parent == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::insertChild(Node* child, int z) {
    // This reference belongs to the children list, whose pointers are bare; detachChild or the
    // destructor releases it.
    child->retain();
    child->parent = this;
    child->localZOrder = z;
    child->orderOfArrival = ++arrivalCounter;
    children.push_back(child);
    childrenOrderDirty = true;
}

void Node::removeChild(Node* child, bool cleanup) {
    const auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) {
        return;
    }
    detachChild(child, static_cast<std::size_t>(it - children.begin()), cleanup);
}

// The child exits and is cleaned up while still linked to its parent, so its callbacks can reach
// the scene. Only then is it unlinked, returned to neutral parent colour and opacity, and
// released.
void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    const RefPtr<Node> keep(child); // alive through its own exit and cleanup
    const bool onStage = running;
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // The callbacks may have reordered the children, or detached this child already.
    if (index >= children.size() || children[index] != child) {
        const auto it = std::find(children.begin(), children.end(), child);
        if (it == children.end()) {
            return;
        }
        index = static_cast<std::size_t>(it - children.begin());
    }
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent = nullptr;
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
    // Where it was drawn shows what lies under it from the next frame on.
    if (onStage) {
        Director::getInstance()->addDamage(child->drawnBounds);
        bumpChangeSerial();
    }
    // Its old place is already reported, so the boxes are emptied; otherwise a later add would
    // damage that place again.
    child->drawnBounds = {};
    child->drawnOwnBounds = {};
    child->lookChanged = true;
    // Gives up the list's reference; if nothing else holds the child, it is destroyed when keep
    // goes out of scope.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children that a callback removes meanwhile are skipped; their pointers are only compared.
    const std::vector<Node*> snapshot = children;
    for (Node* child : snapshot) {
        removeChild(child, cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent) {
        parent->removeChild(this, cleanup); // may destroy this node
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children) {
        if (child->tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children) {
        if (child->name == name) {
            return child;
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent) {
        root = root->parent;
    }
    // A subtree that is not under a Scene yields null.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder) {
        return;
    }
    localZOrder = z;
    // A new arrival number puts the node in front of siblings that already have this z.
    orderOfArrival = ++arrivalCounter;
    if (parent) {
        parent->childrenOrderDirty = true;
    }
    noteVisibleChange();
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent != this) {
        return;
    }
    // Unlike in setLocalZOrder, an unchanged z is not ignored: the child still moves in front of
    // its equals.
    child->localZOrder = z;
    child->orderOfArrival = ++arrivalCounter;
    childrenOrderDirty = true;
    child->noteVisibleChange();
}

void Node::sortAllChildren() {
    if (!childrenOrderDirty) {
        return;
    }
    // Arrival numbers are unique, so the order is fully settled though std::sort is not stable: z
    // of 0, 0, -1 with arrivals 1, 2, 3 comes out as arrivals 3, 1, 2.
    std::sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        return a->localZOrder != b->localZOrder ? a->localZOrder < b->localZOrder
                                                : a->orderOfArrival < b->orderOfArrival;
    });
    childrenOrderDirty = false;
}

// ---- Life on stage

void Node::onEnter() {
    // Running first: a child added by a callback below enters through addChild, once.
    running = true;
    resume();
    for (const RefPtr<Node>& child : snapshotOf(children)) {
        // An earlier child's callback may have removed this one, or already brought it in.
        if (child->parent == this && !child->running) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    enterTransitionFinished = true;
    for (const RefPtr<Node>& child : snapshotOf(children)) {
        if (child->parent == this && !child->enterTransitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : snapshotOf(children)) {
        if (child->parent == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    // Cleared first, so a child added by a callback below does not enter a node that is leaving.
    running = false;
    enterTransitionFinished = false;
    pause();
    for (const RefPtr<Node>& child : snapshotOf(children)) {
        if (child->parent == this && child->running) {
            child->onExit();
        }
    }
}

void Node::cleanup() {
    // Everything tied to the subtree is dropped for good. A node that will be added again should
    // be removed with cleanup false, or must set up its actions, callbacks and listeners anew.
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher->removeEventListenersForTarget(this);
    for (const RefPtr<Node>& child : snapshotOf(children)) {
        if (child->parent == this) {
            child->cleanup();
        }
    }
}

// ---- Drawing

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (renderer && renderer->getScreenMeasure()) {
        measureVisit(*renderer, parentTransform);
        return;
    }
    // drawnBounds covers the whole subtree, so one test can skip all of it. Without a renderer
    // nothing is skipped for damage.
    if (!visible || (renderer && !meetsFrameDamage(*renderer))) {
        return;
    }
    const AffineTransform modelView = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    std::size_t i = 0;
    // After the sort, children with negative z come first and are drawn behind this node's own
    // draw; the second loop carries on from the same i.
    for (; i < children.size() && children[i]->localZOrder < 0; ++i) {
        children[i]->visit(renderer, modelView);
    }
    draw(renderer, modelView);
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, modelView);
    }
}

bool Node::meetsFrameDamage(const Renderer& renderer) const {
    // The measure just before the frame left every visible node's box on the screen, so a
    // subtree that meets no part the frame redraws would have all its draws clipped away.
    // Render targets and whole frames draw everything, and so does a node whose box is not of
    // the pass just before this frame (a frame drawn without one, a node added since).
    if (!renderer.isInFrame() || renderer.getRenderTarget() ||
        renderer.getFrameMeasureSerial() == 0 || boundsSerial != renderer.getFrameMeasureSerial()) {
        return true;
    }
    const std::vector<PixelRect>& parts = renderer.getFrameDamage();
    return parts.empty() || std::any_of(parts.begin(), parts.end(), [this](const PixelRect& part) {
               return part.intersects(drawnBounds);
           });
}

// Walks in the same order as visit, with two boxes: measure.box points at own during this node's
// draw and at subtree while the children run, and each visible child joins its subtree into the
// box of its parent. Then the new boxes are compared with those of the last pass to find what must
// be redrawn.
void Node::measureVisit(Renderer& renderer, const AffineTransform& parentTransform) {
    Renderer::Measure& measure = *renderer.getScreenMeasure();
    // A change above may move or recolour everything below, so it is handed down through
    // inheritedChange.
    const bool changed = lookChanged || measure.inheritedChange;
    // Cleared before the draw, so a change noted during this pass counts for the next.
    lookChanged = false;
    PixelRect subtree;
    PixelRect own;
    if (visible) {
        // measure is shared by the whole walk, so both fields are put back afterwards for the
        // siblings.
        PixelRect* outerBox = measure.box;
        const bool outerInherited = measure.inheritedChange;
        measure.inheritedChange = changed;
        const AffineTransform modelView = parentTransform * getNodeToParentTransform();
        sortAllChildren();
        measure.box = &subtree;
        std::size_t i = 0;
        for (; i < children.size() && children[i]->localZOrder < 0; ++i) {
            children[i]->visit(&renderer, modelView);
        }
        measure.box = &own;
        draw(&renderer, modelView);
        measure.box = &subtree;
        for (; i < children.size(); ++i) {
            children[i]->visit(&renderer, modelView);
        }
        subtree = subtree.united(own);
        measure.box = outerBox;
        measure.inheritedChange = outerInherited;
        if (outerBox) {
            *outerBox = outerBox->united(subtree);
        }
    }
    // A node that moved without being told (nothing should) still gets its own draws redrawn.
    if (changed || !visible || own != drawnOwnBounds) {
        // After a change the whole subtree counts, old place and new: a node moved from x 0-10 to
        // 20-30 damages both, since its old picture must be covered. If only the own box differs,
        // the children report for themselves.
        const PixelRect before = changed || !visible ? drawnBounds : drawnOwnBounds;
        const PixelRect after = changed || !visible ? subtree : own;
        if (!before.empty() || !after.empty()) {
            measure.damage->add(before);
            measure.damage->add(after);
            passDamage = before.united(after);
            damageSerial = measure.serial;
        }
    }
    drawnBounds = subtree;
    drawnOwnBounds = own;
    // Marks the boxes as belonging to this pass; meetsFrameDamage relies on them only when the
    // serial matches the frame's.
    boundsSerial = measure.serial;
}

void Node::coverVisibleArea() {
    // With the anchor ignored, position (0, 0) puts the lower-left corner on the parent's origin,
    // while scale and rotation still work about the centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getVisibleSize());
}

void Node::draw(Renderer* /*renderer*/, const AffineTransform& /*transform*/) {}

// ---- Actions

Action* Node::runAction(Action* action) {
    assert(action && "Node: runAction of null");
    if (!action) {
        return nullptr;
    }
    // Off stage the action is added paused; resume in onEnter sets it going.
    actionManager->addAction(action, this, !running);
    return action;
}

void Node::stopAllActions() {
    actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) {
        actionManager->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager->getNumberOfRunningActionsInTarget(this);
}

// ---- Callbacks

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds a bare this, so the destructor has to unschedule everything for this
    // target.
    scheduler->scheduleUpdate(this, priority, !running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    scheduler->unscheduleUpdate(this);
}

void Node::update(float /*dt*/) {}

void Node::schedule(Scheduler::Callback callback, float interval, const std::string& key) {
    scheduler->schedule(std::move(callback), this, interval, Scheduler::REPEAT_FOREVER, 0, !running,
                        key);
}

void Node::schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler->schedule(std::move(callback), this, interval, repeat, delay, !running, key);
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key) {
    scheduler->schedule(std::move(callback), this, 0, 0, delay, !running, key);
}

void Node::unschedule(const std::string& key) {
    scheduler->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler->isScheduled(key, this);
}

void Node::setScheduleLookahead(const std::string& key, Scheduler::Lookahead lookahead) {
    scheduler->setLookahead(key, this, std::move(lookahead));
}

void Node::unscheduleAllCallbacks() {
    scheduler->unscheduleAllForTarget(this);
}

void Node::pause() {
    // Only this node is paused; onExit reaches the children by running their own onExit.
    scheduler->pauseTarget(this);
    actionManager->pauseTarget(this);
    eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler->resumeTarget(this);
    actionManager->resumeTarget(this);
    eventDispatcher->resumeEventListenersForTarget(this);
}

} // namespace engine
