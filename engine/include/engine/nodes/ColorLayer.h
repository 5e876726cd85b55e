#pragma once

#include "engine/nodes/Layer.h"
#include "engine/render/RenderTypes.h"

namespace engine {

// A layer filled with one colour; the colour's alpha is the layer's opacity. Like any node it
// passes neither down to its children unless cascading is switched on. Panels, highlights and
// dimming backdrops.
class ColorLayer : public Layer {
public:
    // Transparent black, the size of the visible area.
    static ColorLayer* create();
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);

    void setBlendFunc(BlendMode mode) { blend = mode; }
    BlendMode getBlendFunc() const { return blend; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    ColorLayer() = default;
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

private:
    BlendMode blend = BlendMode::Normal;
};

} // namespace engine
