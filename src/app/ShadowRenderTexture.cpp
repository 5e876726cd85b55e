#include "app/ShadowRenderTexture.h"

#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace {

constexpr engine::Color3B kShadowColor{0, 0, 0};
constexpr std::uint8_t kShadowOpacity = 70;

} // namespace

ShadowRenderTexture* ShadowRenderTexture::create(float width, float height) {
    auto* layer = new (std::nothrow) ShadowRenderTexture();
    if (layer && layer->initWithWidthAndHeight(width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

ShadowRenderTexture* ShadowRenderTexture::create(const engine::Size& size) {
    return create(size.width, size.height);
}

ShadowRenderTexture::~ShadowRenderTexture() {
    for (engine::Node* node : nodes) {
        node->release();
    }
}

bool ShadowRenderTexture::initWithWidthAndHeight(float width, float height) {
    if (!Node::init()) {
        return false;
    }
    renderTexture =
        engine::RenderTexture::create(static_cast<int>(width), static_cast<int>(height));
    if (!renderTexture) {
        return false;
    }
    renderTexture->getSprite()->setColor(kShadowColor);
    renderTexture->getSprite()->setOpacity(kShadowOpacity);
    addChild(renderTexture);
    return true;
}

void ShadowRenderTexture::addNode(engine::Node* node) {
    assert(node && "ShadowRenderTexture: addNode of null");
    if (!node || std::find(nodes.begin(), nodes.end(), node) != nodes.end()) {
        return;
    }
    node->retain();
    nodes.push_back(node);
    // The set changed: the next frame must be drawn even if nothing else moved.
    markChanged();
}

void ShadowRenderTexture::deleteNode(engine::Node* node) {
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end()) {
        return;
    }
    nodes.erase(it);
    node->release();
    markChanged();
}

void ShadowRenderTexture::deleteAllNode() {
    if (nodes.empty()) {
        return;
    }
    for (engine::Node* node : nodes) {
        node->release();
    }
    nodes.clear();
    markChanged();
}

bool ShadowRenderTexture::checkShouldRedraw() const {
    for (const engine::Node* node : nodes) {
        if (node->getNumberOfRunningActions() > 0) {
            return true;
        }
    }
    // An action makes its last change (a fade's end, a flip's last scale) in the same update that
    // retires it: the first frame without actions after a pass with some must be drawn too.
    if (actionsRunningAtLastRedraw) {
        return true;
    }
    if (nodes.size() != lastPositions.size()) {
        return true;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->getPosition() != lastPositions[i]) {
            return true;
        }
    }
    return false;
}

void ShadowRenderTexture::storeLastPositions() {
    lastPositions.clear();
    lastPositions.reserve(nodes.size());
    actionsRunningAtLastRedraw = false;
    for (const engine::Node* node : nodes) {
        lastPositions.push_back(node->getPosition());
        actionsRunningAtLastRedraw =
            actionsRunningAtLastRedraw || node->getNumberOfRunningActions() > 0;
    }
}

void ShadowRenderTexture::visit(engine::Renderer* renderer,
                                const engine::AffineTransform& parentTransform) {
    if (!isVisible()) {
        return; // the positions stay old, so showing the layer again redraws it
    }
    renderTexture->setVisible(!nodes.empty());
    if (nodes.empty() || !checkShouldRedraw()) {
        Node::visit(renderer, parentTransform);
        return;
    }
    renderTexture->beginWithClear(renderer, 0, 0, 0, 0);
    for (engine::Node* node : nodes) {
        // The parent's model-view puts each node where it stands on screen, which is right for
        // nodes that share this layer's parent.
        if (node->isRunning()) {
            node->visit(renderer, parentTransform);
        }
    }
    renderTexture->end();
    Node::visit(renderer, parentTransform);
    storeLastPositions();
}
