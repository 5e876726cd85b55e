/*
 * Makes autoreleased records of one picture's place within a texture, with measures stored in
 * pixels: getRect converts them by the content scale, while getSourceRect stays in pixels and
 * allows for rotation.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"

#include <cmath>

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize,
                                 float scaleWithoutTexture) {
    auto* frame = new SpriteFrame();
    frame->texture = texture;
    if (texture) {
        // The frame holds its own reference to the texture until the destructor gives it back.
        texture->retain();
        frame->contentScale = texture->getContentScale();
    } else if (std::isfinite(scaleWithoutTexture) && scaleWithoutTexture > 0) {
        frame->contentScale = scaleWithoutTexture;
    }
    frame->rectInPixels = rect;
    frame->rotated = rotated;
    frame->offsetInPixels = offset;
    frame->originalSizeInPixels = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (texture) {
        texture->release();
    }
}

Rect SpriteFrame::getRect() const {
    return Rect(rectInPixels.origin / contentScale, Size(rectInPixels.size.width / contentScale,
                                                         rectInPixels.size.height / contentScale));
}

Rect SpriteFrame::getSourceRect() const {
    if (!rotated) {
        return rectInPixels;
    }
    // The stored size is that of the unrotated picture, so a rotated 30 by 50 frame covers 50 by
    // 30 pixels of the sheet from the same origin.
    return Rect(rectInPixels.origin, Size(rectInPixels.size.height, rectInPixels.size.width));
}

} // namespace engine
