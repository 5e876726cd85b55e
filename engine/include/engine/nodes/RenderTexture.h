#pragma once

#include "engine/nodes/Node.h"

namespace engine {

class Sprite;
class Texture2D;

// An off-screen picture that nodes can be drawn into, shown through a display sprite.
//
// Between `begin` (or `beginWithClear`) and `end`, whatever is visited with the renderer draws
// into the texture instead of the screen, with the model-view transform it is visited with: a
// node visited with its parent's transform lands where it would on the screen, one texel per
// scene unit, scene (0, 0) at the texture's bottom-left corner. Outside those calls the node
// draws its display sprite, whose colour and opacity can be set (a black, translucent sprite
// turns the picture into a shadow).
//
// The content size is the pixel size, so the picture covers the scene area it was drawn from;
// the anchor is the centre. Ending a pass outside a drawn frame marks the node changed (one inside
// a frame, during its drawing, was measured with the frame). Without a renderer (logic
// runs) begin and end do nothing.
class RenderTexture : public Node {
public:
    // Null for a non-positive size.
    static RenderTexture* create(int pixelsWide, int pixelsHigh);
    ~RenderTexture() override;

    // Start drawing into the texture, keeping its picture or clearing it first (components in
    // 0..1). Without a renderer argument the director's renderer is used.
    void begin();
    void begin(Renderer* renderer);
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(Renderer* renderer, float r, float g, float b, float a);
    void end();
    // Clears the picture outside a pass.
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return activeRenderer != nullptr; }

    Sprite* getSprite() const { return sprite; }      // retained by this node
    Texture2D* getTexture() const { return texture; } // retained by this node

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    RenderTexture() = default;
    virtual bool initWithWidthAndHeight(int pixelsWide, int pixelsHigh);

private:
    void start(Renderer* renderer, const Color4B* clearColor);

    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    Renderer* activeRenderer = nullptr; // not owned; set between begin and end
};

} // namespace engine
