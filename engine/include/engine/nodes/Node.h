#pragma once

#include "engine/app/Scheduler.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/DamageRegion.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;

// A node of the scene graph: a transform, a colour and an opacity, and an ordered list of
// children. Nodes are reference counted; a parent retains its children, and the parent link
// never owns.
//
// Transform: the node is placed at `position` in its parent's space; its content spans
// (0, 0)..contentSize in its own space; the anchor point (fractions of the content size) is the
// pivot of scale and rotation and, while "anchor counts for positioning" is on (the default for
// plain nodes and sprites; off for scenes and layers), the point that sits at `position`.
// Rotation is in degrees, clockwise, as on screen.
//
// Order: children are visited by ascending local z-order and, within one z-order, by order of
// arrival (a stable sort on a serial number given when a child is added or its z-order set).
// Children with negative z are drawn before their parent, the others after.
//
// Colour and opacity cascade: a node's displayed opacity is its own times its parent's
// displayed opacity / 255, rounded (likewise per channel for colour), while the parent has
// cascading enabled; a node that does not cascade shows its children with their own values.
// Cascading is off by default, so a translucent or tinted panel does not dim or tint what lies
// on it; menus and menu items switch it on, so that fading a menu fades its items and their
// pictures and labels. Anything else whose fades must reach its children switches it on itself.
//
// Change tracking: drawing redraws only the parts of the screen that changed. Every setter that
// changes how a node looks (transform, picture, colour, opacity, visibility, z-order, text) marks
// the node changed, as does adding it to a parent; the director's measuring pass before a frame
// then damages the screen under such a node's last drawn bounds and its new ones, its whole
// subtree included. Each node keeps the screen box it and its subtree covered when last measured
// (`getDrawnBounds`), so a node removed or hidden damages where it was. Setting a value a node
// already has changes nothing. Any change of a node on stage also bumps one global serial
// (`getChangeSerial`), a cheap test of whether a frame needs measuring at all.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    ~Node() override;

    // Transform
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position; }
    float getPositionX() const { return position.x; }
    float getPositionY() const { return position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position.y)); }
    void setPositionY(float y) { setPosition(Vec2(position.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint; }
    // The anchor in content units.
    Vec2 getAnchorPointInPoints() const;
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The common scale; meaningful when x and y agree (asserts otherwise in debug builds).
    float getScale() const;
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }

    virtual void setRotation(float degrees);
    float getRotation() const { return rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX; }
    float getSkewY() const { return skewY; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible; }

    // Transforms between spaces. "World" is the space of the running scene.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The axis-aligned box of the content in the parent's space.
    Rect getBoundingBox() const;

    // Colour and opacity
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return opacity; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color; }
    const Color3B& getDisplayedColor() const { return displayedColor; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColorEnabled; }

    // Identity
    void setTag(int tag) { this->tag = tag; }
    int getTag() const { return tag; }
    void setName(const std::string& name) { this->name = name; }
    const std::string& getName() const { return name; }

    // Hierarchy. Children are retained; adding a child that has a parent is a programming error.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removal runs the child's exit and, with cleanup, stops its actions and callbacks.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    // The first child with the tag or name, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In order of arrival until `sortAllChildren` (which every visit runs) puts them in drawing
    // order.
    const std::vector<Node*>& getChildren() const { return children; } // retained by this node
    std::size_t getChildrenCount() const { return children.size(); }
    Node* getParent() const { return parent; } // not owned
    // The scene this node is part of, or null.
    Scene* getScene() const;

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder; }
    // Puts `child` at z-order `z` as the newest arrival there, so that it draws above the
    // children already at `z` even when its z-order does not change. Ignores nodes that are not
    // children of this one.
    void reorderChild(Node* child, int z);
    // Reorders the children into drawing order (stable by z, then arrival). Done before visits.
    void sortAllChildren();

    // Life on stage. `onEnter` runs when the node (or an ancestor) joins the running scene, and
    // resumes its callbacks, actions and event listeners; `onExit` pauses them.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops every action and callback of this node and its children, and removes its listeners.
    virtual void cleanup();
    bool isRunning() const { return running; }

    // Drawing. `visit` draws the subtree under `parentTransform` (the model-view of the parent);
    // `draw` draws this node alone with its own model-view. The renderer may be null, as in pure
    // logic tests; nodes then only walk their children.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer* renderer, const AffineTransform& transform);

    // Actions (through the director's action manager). The node is the action's target.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Callbacks (through the director's scheduler); paused while the node is off stage.
    void scheduleUpdate(); // calls update(dt) every frame
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(Scheduler::Callback callback, float interval, const std::string& key);
    void schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Says which coming calls of the callback `key` change nothing that shows, so that a host
    // may sleep through them (Scheduler::setLookahead).
    void setScheduleLookahead(const std::string& key, Scheduler::Lookahead lookahead);
    void unscheduleAllCallbacks();

    // Pauses or resumes this node's actions, callbacks and event listeners.
    void pause();
    void resume();

    // Bumped by every visible change of any node on stage.
    static std::uint64_t getChangeSerial();
    // The screen pixels this node and its subtree covered at the last measuring pass (empty
    // while hidden or off stage), and the damage it caused in the pass numbered `serial` (its
    // old and new bounds when it changed; empty when it did not).
    const PixelRect& getDrawnBounds() const { return drawnBounds; }
    PixelRect getDamageInPass(std::uint64_t serial) const {
        return serial == damageSerial ? passDamage : PixelRect{};
    }

protected:
    Node();
    virtual bool init();
    // For full-screen nodes (scenes, layers): the size of the visible area, placed by the
    // lower-left corner (anchor ignored for position), pivoting about the centre.
    void coverVisibleArea();
    // Records a change of how this node looks that no setter above covers (a new texture, text,
    // particles): its old and new bounds are redrawn.
    void noteVisibleChange();
    // Called when the cascaded colour or opacity changed; drawn nodes refresh their vertices.
    virtual void updateDisplayedColorAndOpacity();
    void updateDisplayedOpacity(std::uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);

private:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, std::size_t index, bool cleanup);
    void markTransformDirty();
    static void bumpChangeSerial();
    // A visit of the measuring pass (Renderer::beginMeasure): the same walk as drawing, keeping
    // the bounds and reporting the damage.
    void measureVisit(Renderer& renderer, const AffineTransform& parentTransform);
    // Whether drawing this subtree now can change a pixel: false in a frame that redraws only
    // its damage, on the screen, when the subtree's last measured box meets none of it.
    bool meetsFrameDamage(const Renderer& renderer) const;
    std::uint8_t parentDisplayedOpacity() const;
    Color3B parentDisplayedColor() const;

    Vec2 position;
    Vec2 anchorPoint;
    Size contentSize;
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0;
    float skewX = 0;
    float skewY = 0;
    bool visible = true;
    bool ignoreAnchorPointForPosition = false;

    std::uint8_t opacity = 255;
    std::uint8_t displayedOpacity = 255;
    Color3B color;
    Color3B displayedColor;
    bool cascadeOpacityEnabled = false;
    bool cascadeColorEnabled = false;

    int tag = INVALID_TAG;
    std::string name;
    int localZOrder = 0;
    std::uint64_t orderOfArrival = 0;

    Node* parent = nullptr;      // not owned
    std::vector<Node*> children; // one reference each
    bool childrenOrderDirty = false;
    bool running = false;
    bool enterTransitionFinished = false;

    // The services of the director this node was made under, retained so that a node can always
    // stop its own callbacks, actions and listeners, even after that director is gone.
    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* eventDispatcher = nullptr;

    mutable AffineTransform transform;
    mutable bool transformDirty = true;

    // Screen boxes of the last measure (device pixels): the subtree's, and this node's own draws.
    // `lookChanged` is their dirty flag: the next measure damages the old and the new boxes.
    PixelRect drawnBounds;
    PixelRect drawnOwnBounds;
    bool lookChanged = true;
    PixelRect passDamage;
    std::uint64_t damageSerial = 0;
    // The pass that measured `drawnBounds`.
    std::uint64_t boundsSerial = 0;
};

} // namespace engine
