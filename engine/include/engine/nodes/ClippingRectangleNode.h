#pragma once

#include "engine/nodes/Node.h"

namespace engine {

// Clips what it and its children draw to a rectangle of its own space. Clips nest: inside
// another clipping node (or any pushed clip) only the overlap is drawn. Other nodes that clip
// (the scroll view) do the same around their children with Renderer::pushScissor / popScissor.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    // `clippingRegion` in this node's local units.
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    void setClippingRegion(const Rect& region);
    const Rect& getClippingRegion() const { return clippingRegion; }
    void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const { return clippingEnabled; }

    // The clip is the axis-aligned box of the region in scene units (a rotated node clips to
    // the box around its region).
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

protected:
    ClippingRectangleNode() = default;

private:
    Rect clippingRegion;
    bool clippingEnabled = true;
};

} // namespace engine
