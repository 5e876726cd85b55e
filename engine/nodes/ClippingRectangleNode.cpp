/*
 * Limits the drawing of a node and its children to a rectangle given in the node's own
 * coordinates. A visit transforms the rectangle, pushes it as a scissor, runs the normal node
 * visit and pops it again. The setters report a visible change only when the value differs and the
 * node is running.
 */
#include "engine/nodes/ClippingRectangleNode.h"

#include "engine/render/Renderer.h"

#include <new>

namespace engine {

ClippingRectangleNode* ClippingRectangleNode::create() {
    return create(Rect());
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    return createAutoreleased(new (std::nothrow) ClippingRectangleNode(),
                              [&](ClippingRectangleNode* node) {
                                  if (!node->init()) {
                                      return false;
                                  }
                                  node->clippingRegion = clippingRegion;
                                  return true;
                              });
}

void ClippingRectangleNode::setClippingRegion(const Rect& region) {
    if (region != clippingRegion) {
        clippingRegion = region;
        if (isRunning()) {
            noteVisibleChange();
        }
    }
}

void ClippingRectangleNode::setClippingEnabled(bool enabled) {
    if (enabled != clippingEnabled) {
        clippingEnabled = enabled;
        if (isRunning()) {
            noteVisibleChange();
        }
    }
}

void ClippingRectangleNode::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!renderer || !clippingEnabled || !isVisible()) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const AffineTransform modelView = parentTransform * getNodeToParentTransform();
    // Transformed on each visit, so the clip follows the node as it or its parents move. The pop
    // below must match this push, or later nodes would be clipped too.
    renderer->pushScissor(modelView.apply(clippingRegion));
    Node::visit(renderer, parentTransform);
    renderer->popScissor();
}

} // namespace engine
