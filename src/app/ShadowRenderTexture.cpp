#include "app/ShadowRenderTexture.h"

#include "engine/app/Director.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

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
    noteTrackedArea(node);
}

void ShadowRenderTexture::noteTrackedArea(const engine::Node* node) {
    // A node not drawn yet is new on stage: its first measure reports where it is.
    changedSinceLastPass.add(node->getDrawnBounds());
    engine::Director::getInstance()->addDamage(node->getDrawnBounds());
}

void ShadowRenderTexture::deleteNode(engine::Node* node) {
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end()) {
        return;
    }
    nodes.erase(it);
    noteTrackedArea(node);
    node->release();
}

void ShadowRenderTexture::deleteAllNode() {
    if (nodes.empty()) {
        return;
    }
    for (engine::Node* node : nodes) {
        noteTrackedArea(node);
        node->release();
    }
    nodes.clear();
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
    if (renderer && renderer->getScreenMeasure()) {
        if (isVisible()) {
            renderTexture->setVisible(!nodes.empty());
        }
        // Hidden, it still gathers what changed, for the pass that showing it again brings.
        renderer->afterMeasure([this, renderer] { planPass(*renderer); });
        Node::visit(renderer, parentTransform);
        return;
    }
    if (!isVisible()) {
        return; // the positions stay old, so showing the layer again redraws it
    }
    if (renderer && renderer->isInFrame() && passPlanned &&
        plannedMeasure == renderer->getMeasureSerial()) {
        runPlannedPass(*renderer, parentTransform);
        Node::visit(renderer, parentTransform);
        return;
    }
    runWholePass(renderer, parentTransform);
}

void ShadowRenderTexture::runWholePass(engine::Renderer* renderer,
                                       const engine::AffineTransform& parentTransform) {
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
    if (renderer) {
        changedSinceLastPass.clear();
    }
    storeLastPositions();
}

void ShadowRenderTexture::planPass(engine::Renderer& renderer) {
    const std::uint64_t serial = renderer.getMeasureSerial();
    for (const engine::Node* node : nodes) {
        changedSinceLastPass.add(node->getDamageInPass(serial));
    }
    plannedMeasure = serial;
    passPlanned = false;
    plannedParts.clear();
    if (!isVisible() || nodes.empty() || !checkShouldRedraw()) {
        return;
    }
    passPlanned = true;
    engine::Texture2D* texture = renderTexture->getTexture();
    const engine::Rect whole(engine::Vec2(), texture->getContentSize());
    engine::Renderer::Measure* measure = renderer.getScreenMeasure();
    if (texture->getBackendOwner() != &renderer || (measure && measure->wholeFrame)) {
        // A texture new to this renderer starts transparent, and a whole frame draws everything
        // afresh: all of it is drawn.
        plannedParts.push_back(whole);
    } else {
        for (const engine::PixelRect& part : changedSinceLastPass.rects()) {
            // A texel more all round: the shown shadow filters across texel edges.
            const engine::Rect scene = renderer.screenToScene(part);
            const engine::Rect grown(scene.getMinX() - 1, scene.getMinY() - 1, scene.size.width + 2,
                                     scene.size.height + 2);
            if (const engine::Rect inside = grown.intersection(whole);
                inside.size.width > 0 && inside.size.height > 0) {
                plannedParts.push_back(inside);
            }
        }
    }
    // The shown picture changes under the redrawn parts, placed as the display sprite shows them.
    engine::Sprite* shown = renderTexture->getSprite();
    const engine::AffineTransform toWorld =
        renderTexture->getNodeToWorldTransform() * shown->getNodeToParentTransform();
    for (const engine::Rect& part : plannedParts) {
        const engine::PixelRect pixels = renderer.sceneToScreen(toWorld.apply(part));
        if (measure && measure->damage && renderTexture->isVisible()) {
            measure->damage->add({pixels.x - 1, pixels.y - 1, pixels.w + 2, pixels.h + 2});
        }
    }
}

void ShadowRenderTexture::runPlannedPass(engine::Renderer& renderer,
                                         const engine::AffineTransform& parentTransform) {
    passPlanned = false;
    if (plannedParts.empty()) {
        storeLastPositions(); // due, but no tracked node changed where it shows
        return;
    }
    renderer.beginRenderTarget(renderTexture->getTexture());
    for (const engine::Rect& part : plannedParts) {
        renderer.pushScissor(part);
        renderer.clear(engine::Color4B::TRANSPARENT);
        for (engine::Node* node : nodes) {
            if (node->isRunning()) {
                node->visit(&renderer, parentTransform);
            }
        }
        renderer.popScissor();
    }
    renderer.endRenderTarget();
    plannedParts.clear();
    changedSinceLastPass.clear();
    storeLastPositions();
}
