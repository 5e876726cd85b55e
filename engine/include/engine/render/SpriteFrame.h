#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

// One picture on a texture: usually a named frame of an atlas. Its sizes are data, so they are
// there even when the texture could not be loaded (the frame then has no texture).
//
// An atlas gives a frame in texels of its sheet; sprites measure it in content units, the texels
// over the content scale (the texture's, see Texture2D), so a frame of a half-size set has the
// full set's size. With a scale of 1 the two are the same.
class SpriteFrame : public Ref {
public:
    // A whole, untrimmed picture at `rect` (texels, origin at the image's top-left).
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    // `rect` (texels) has the picture's own (unturned) size; with `rotated` its texels are stored
    // turned 90 degrees clockwise, so on the sheet it is rect.height wide. `offset` is how far the
    // trimmed picture's centre lies from the original's centre (y up), `originalSize` the size
    // before trimming, both in texels. The content scale is the texture's; `scaleWithoutTexture`
    // stands in for it when there is no texture (values that are not positive count as 1).
    // Autoreleased.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize,
                               float scaleWithoutTexture = 1);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture; } // retained by this frame; may be null
    // Texels per content unit.
    float getContentScale() const { return contentScale; }
    // In content units.
    Rect getRect() const;
    Vec2 getOffset() const { return offsetInPixels / contentScale; }
    Size getOriginalSize() const {
        return {originalSizeInPixels.width / contentScale,
                originalSizeInPixels.height / contentScale};
    }
    // In texels, as the atlas gives them.
    const Rect& getRectInPixels() const { return rectInPixels; }
    bool isRotated() const { return rotated; }
    // The texels on the sheet as stored (width and height swapped when rotated).
    Rect getSourceRect() const;

private:
    SpriteFrame() = default;

    Texture2D* texture = nullptr;
    Rect rectInPixels;
    bool rotated = false;
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
    float contentScale = 1;
};

} // namespace engine
