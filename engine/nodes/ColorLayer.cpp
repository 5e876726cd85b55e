/*
 * Draws a rectangle of one colour over the layer's content size. The colour given at creation is
 * split into the node's colour and opacity, and draw joins the displayed values of both again.
 */
#include "engine/nodes/ColorLayer.h"

#include "engine/render/Renderer.h"

#include <new>

namespace engine {

ColorLayer* ColorLayer::create() {
    return createAutoreleased(new (std::nothrow) ColorLayer(),
                              [](ColorLayer* l) { return l->init(); });
}

ColorLayer* ColorLayer::create(const Color4B& color) {
    return createAutoreleased(new (std::nothrow) ColorLayer(),
                              [&](ColorLayer* l) { return l->initWithColor(color); });
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return createAutoreleased(new (std::nothrow) ColorLayer(), [&](ColorLayer* l) {
        return l->initWithColor(color, width, height);
    });
}

bool ColorLayer::init() {
    return initWithColor(Color4B::TRANSPARENT);
}

bool ColorLayer::initWithColor(const Color4B& color) {
    if (!Layer::init()) {
        return false;
    }
    // Red at half strength, {255, 0, 0, 128}, becomes colour {255, 0, 0} and opacity 128.
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    if (!initWithColor(color)) {
        return false;
    }
    // Set after the colour, because the shorter overload runs Layer::init.
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer) {
        return;
    }
    // The quad starts at the local origin, and `transform` alone places it.
    renderer->drawColorQuad(Rect(Vec2(), getContentSize()), transform,
                            Color4B(getDisplayedColor(), getDisplayedOpacity()), blend);
}

} // namespace engine
