/*
 * Draws a picture stretched to the node's content size, keeping the corners at their own size
 * while there is room for them. The create methods that name a picture lead to initWithPicture,
 * which keeps the texture, the picture's place in it and whether it is stored turned;
 * setCenterRect then divides the picture into a 3 by 3 grid. On each draw, splitAxis works out the
 * column widths and row heights, and sheetRect finds each part in the texture. Source rows count
 * from the top, destinations from the bottom.
 */
#include "engine/nodes/NinePatchSprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <array>
#include <new>

namespace engine {

namespace {

// Three spans along one axis: where they come from in the picture, and how long they are drawn.
struct Spans {
    std::array<float, 3> source;
    std::array<float, 3> drawn;
};

// A 30 long picture with its centre from 10 to 20, drawn 100 long, gives 10, 80, 10. Drawn 10
// long, the borders need 20, so k = 0.5 and the spans are 5, 0, 5: the borders shrink in
// proportion and the centre vanishes.
Spans splitAxis(float pictureLength, float centerStart, float centerLength, float contentLength) {
    const float head = centerStart;
    const float tail = pictureLength - centerStart - centerLength;
    Spans spans{{head, centerLength, tail}, {head, 0, tail}};
    const float borders = head + tail;
    if (borders > contentLength && borders > 0) {
        const float k = contentLength / borders;
        spans.drawn[0] = head * k;
        spans.drawn[2] = tail * k;
    } else {
        spans.drawn[1] = contentLength - borders;
    }
    return spans;
}

} // namespace

NinePatchSprite* NinePatchSprite::create() {
    return createAutoreleased(new (std::nothrow) NinePatchSprite(),
                              [](NinePatchSprite* s) { return s->init(); });
}

NinePatchSprite* NinePatchSprite::create(const std::string& filename, const Rect& centerRect) {
    return createAutoreleased(new (std::nothrow) NinePatchSprite(), [&](NinePatchSprite* s) {
        return s->initWithFile(filename, centerRect);
    });
}

NinePatchSprite* NinePatchSprite::createWithSpriteFrame(SpriteFrame* frame,
                                                        const Rect& centerRect) {
    return createAutoreleased(new (std::nothrow) NinePatchSprite(), [&](NinePatchSprite* s) {
        return s->initWithSpriteFrame(frame, centerRect);
    });
}

NinePatchSprite* NinePatchSprite::createWithSpriteFrameName(const std::string& name,
                                                            const Rect& centerRect) {
    return createAutoreleased(new (std::nothrow) NinePatchSprite(), [&](NinePatchSprite* s) {
        return s->initWithSpriteFrameName(name, centerRect);
    });
}

NinePatchSprite::~NinePatchSprite() {
    // Pairs with the retain in initWithPicture; a sprite made without a picture has no texture to
    // release.
    if (texture) {
        texture->release();
    }
}

bool NinePatchSprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool NinePatchSprite::initWithFile(const std::string& filename, const Rect& centerRect) {
    Texture2D* loaded = TextureCache::getInstance()->addImage(filename); // logs a failure
    if (!loaded) {
        return false;
    }
    return initWithPicture(loaded, Rect(Vec2(), loaded->getContentSize()), false, centerRect);
}

bool NinePatchSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& centerRect) {
    // Checked before the frame is read, so a null frame or one without a texture fails the init.
    if (!frame || !frame->getTexture()) {
        return false;
    }
    // A trimmed frame is stretched as the trimmed picture it is.
    return initWithPicture(frame->getTexture(), frame->getRect(), frame->isRotated(), centerRect);
}

bool NinePatchSprite::initWithSpriteFrameName(const std::string& name, const Rect& centerRect) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name),
                               centerRect);
}

bool NinePatchSprite::initWithPicture(Texture2D* newTexture, const Rect& rect, bool isRotated,
                                      const Rect& center) {
    if (!init()) {
        return false;
    }
    newTexture->retain();
    texture = newTexture;
    pictureRect = rect;
    rotated = isRotated;
    // setCenterRect clamps against pictureRect, so the rect must be in place first.
    setCenterRect(center);
    setContentSize(rect.size);
    return true;
}

void NinePatchSprite::setCenterRect(const Rect& center) {
    const Size& picture = pictureRect.size;
    Rect r = center;
    if (r.size.width <= 0 || r.size.height <= 0) {
        // No usable centre means the middle third each way: a 30 by 30 picture gets (10, 10, 10,
        // 10).
        r = Rect(picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3);
    }
    // Kept inside the picture, whatever the caller asked.
    const float x0 = std::clamp(r.getMinX(), 0.0f, picture.width);
    const float y0 = std::clamp(r.getMinY(), 0.0f, picture.height);
    // The far edges are clamped from x0 and y0 up, so the size cannot be negative: a centre from
    // 20 to 40 in a 30 wide picture becomes 20 to 30.
    const float x1 = std::clamp(r.getMaxX(), x0, picture.width);
    const float y1 = std::clamp(r.getMaxY(), y0, picture.height);
    const Rect clamped(x0, y0, x1 - x0, y1 - y0);
    if (clamped == centerRect) {
        return;
    }
    centerRect = clamped;
    if (isRunning()) {
        noteVisibleChange();
    }
}

Rect NinePatchSprite::sheetRect(const Rect& part) const {
    if (!rotated) {
        return Rect(pictureRect.getMinX() + part.getMinX(), pictureRect.getMinY() + part.getMinY(),
                    part.size.width, part.size.height);
    }
    // Turned clockwise: the picture's rows become the sheet's columns, counted from the right.
    const float pictureHeight = pictureRect.size.height;
    // Take a 40 by 20 picture stored turned at (100, 50): its top-left part (0, 0, 10, 5) lies at
    // x = 100 + 20 - 5 = 115, y = 50, with width 5 and height 10.
    return Rect(pictureRect.getMinX() + pictureHeight - part.getMaxY(),
                pictureRect.getMinY() + part.getMinX(), part.size.height, part.size.width);
}

void NinePatchSprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || !texture) {
        return;
    }
    const Size& content = getContentSize();
    const Spans columns = splitAxis(pictureRect.size.width, centerRect.getMinX(),
                                    centerRect.size.width, content.width);
    // Rows from the picture's top down.
    const Spans rows = splitAxis(pictureRect.size.height, centerRect.getMinY(),
                                 centerRect.size.height, content.height);

    TexturedQuad quad;
    quad.texture = texture;
    quad.sourceRotated = rotated;
    const float texels = texture->getContentScale(); // per content unit
    quad.transform = transform;
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    float sourceY = 0;
    float drawnTop = content.height; // y up: the first row hangs from the top edge
    for (int row = 0; row < 3; ++row) {
        float sourceX = 0;
        float drawnX = 0;
        for (int column = 0; column < 3; ++column) {
            const Rect part(sourceX, sourceY, columns.source[column], rows.source[row]);
            // Parts with no source or no drawn area are skipped, but the offsets below still
            // advance past them.
            if (part.size.width > 0 && part.size.height > 0 && columns.drawn[column] > 0 &&
                rows.drawn[row] > 0) {
                const Rect sheet = sheetRect(part);
                // The rects are in content units; a 10 wide part at content scale 2 covers 20
                // texels.
                quad.source = Rect(sheet.origin * texels, sheet.size * texels);
                // In a content height of 100 with rows of 10, 80 and 10, the destinations start at
                // y = 90, 10 and 0.
                quad.destination = Rect(drawnX, drawnTop - rows.drawn[row], columns.drawn[column],
                                        rows.drawn[row]);
                renderer->drawTexturedQuad(quad);
            }
            sourceX += columns.source[column];
            drawnX += columns.drawn[column];
        }
        sourceY += rows.source[row];
        drawnTop -= rows.drawn[row];
    }
}

} // namespace engine
