#include "engine/nodes/Layer.h"

#include <new>

namespace engine {

Layer* Layer::create() {
    Layer* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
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
