/*
 * Builds a node that covers the visible area and gives touches empty handlers, with a refusal from
 * onTouchBegan. No listener is registered here; Menu builds on this class and connects its own.
 */
#include "engine/nodes/Layer.h"

#include <new>

namespace engine {

Layer* Layer::create() {
    return createAutoreleased(new (std::nothrow) Layer(),
                              [&](Layer* layer) { return layer->init(); });
}

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    coverVisibleArea();
    return true;
}

bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    return false;
}

void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}

void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}

void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

} // namespace engine
