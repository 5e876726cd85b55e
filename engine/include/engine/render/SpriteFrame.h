#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

// One picture on a texture: usually a named frame of an atlas. Its sizes are data, so they are
// there even when the texture could not be loaded (the frame then has no texture).
class SpriteFrame : public Ref {
public:
    // A whole, untrimmed picture at `rect` (texels, origin at the image's top-left).
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    // `rect` has the picture's own (unturned) size; with `rotated` its texels are stored turned
    // 90 degrees clockwise, so on the sheet it is rect.height wide. `offset` is how far the
    // trimmed picture's centre lies from the original's centre (y up), `originalSize` the size
    // before trimming. Autoreleased.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture; } // retained by this frame; may be null
    const Rect& getRect() const { return rect; }
    bool isRotated() const { return rotated; }
    const Vec2& getOffset() const { return offset; }
    const Size& getOriginalSize() const { return originalSize; }
    // The texels on the sheet as stored (width and height swapped when rotated).
    Rect getSourceRect() const;

private:
    SpriteFrame() = default;

    Texture2D* texture = nullptr;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

} // namespace engine
