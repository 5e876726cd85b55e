/*
 * Draws a texture, a part of one, or a plain coloured rectangle as a node. The factories allocate
 * a sprite and run one of the init methods through createAutoreleased; those methods and the later
 * setters meet in setPictureRect, which works out the drawn rectangle from the texture area, the
 * untrimmed size and the trim offset. The sprite retains its texture and sprite frame while it
 * holds them. A null texture has two meanings, told apart by pictureMissing: when set, draw shows
 * nothing; when clear, draw fills pictureRect with the node's colour.
 */
#include "engine/nodes/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <new>

namespace engine {

Sprite* Sprite::create() {
    return createAutoreleased(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return createAutoreleased(new (std::nothrow) Sprite(),
                              [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return createAutoreleased(new (std::nothrow) Sprite(),
                              [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleased(new (std::nothrow) Sprite(),
                              [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createAutoreleased(new (std::nothrow) Sprite(), [&](Sprite* s) {
        return s->initWithTexture(texture, rect, rotated);
    });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleased(new (std::nothrow) Sprite(),
                              [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createAutoreleased(new (std::nothrow) Sprite(),
                              [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::~Sprite() {
    replaceTexture(nullptr);
    replaceFrame(nullptr);
}

bool Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* loaded = TextureCache::getInstance()->addImage(filename); // logs a failure
    return initWithTexture(loaded);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* loaded = TextureCache::getInstance()->addImage(filename);
    return initWithTexture(loaded, rect, false);
}

bool Sprite::initWithTexture(Texture2D* newTexture) {
    // The empty rectangle for a null texture is never applied, because the overload returns before
    // it reaches setPictureRect.
    const Rect whole = newTexture ? Rect(Vec2(), newTexture->getContentSize()) : Rect();
    return initWithTexture(newTexture, whole, false);
}

bool Sprite::initWithTexture(Texture2D* newTexture, const Rect& rect, bool rotated) {
    if (!init()) {
        return false;
    }
    // A missing texture still counts as success, so the caller gets a usable node; pictureMissing
    // keeps draw from showing a coloured block in its place.
    if (!newTexture) {
        pictureMissing = true; // the loader has logged why
        return true;
    }
    replaceTexture(newTexture);
    setPictureRect(rect, rotated, rect.size, Vec2());
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!init()) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    if (!init()) {
        return false;
    }
    setSpriteFrame(name);
    return true;
}

// Retaining the new texture before releasing the old one keeps the object alive when both are the
// same. Null just drops the reference, as the destructor does.
void Sprite::replaceTexture(Texture2D* newTexture) {
    if (newTexture) {
        newTexture->retain();
    }
    if (texture) {
        texture->release();
    }
    texture = newTexture;
}

void Sprite::replaceFrame(SpriteFrame* newFrame) {
    if (newFrame) {
        newFrame->retain();
    }
    if (spriteFrame) {
        spriteFrame->release();
    }
    spriteFrame = newFrame;
}

void Sprite::noteChange() {
    // Setters also run during init, before the node is running, and then there is nothing on
    // screen to report.
    if (isRunning()) {
        noteVisibleChange();
    }
}

void Sprite::setTexture(Texture2D* newTexture) {
    // With pictureMissing set, even an equal pointer goes through: setting null on a sprite whose
    // picture was missing turns it into a plain coloured rectangle.
    if (newTexture == texture && !pictureMissing) {
        return;
    }
    replaceTexture(newTexture);
    // Forgetting the frame lets a later setSpriteFrame with that same frame take effect instead of
    // returning early.
    replaceFrame(nullptr);
    pictureMissing = false;
    // An existing texture area is kept for the new texture; the whole texture is taken only when
    // the area has no width or no height.
    if (newTexture && (textureRect.size.width == 0 || textureRect.size.height == 0)) {
        setTextureRect(Rect(Vec2(), newTexture->getContentSize()));
    }
    noteChange();
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    setPictureRect(rect, rotated, untrimmedSize, Vec2());
}

// Takes rect.size as the upright picture size, even when the texture stores it turned. For a 60x40
// picture trimmed from 100x80 with offset (5, -3), pictureRect starts at (40 * 0.5 + 5, 40 * 0.5 -
// 3) = (25, 17).
void Sprite::setPictureRect(const Rect& rect, bool rotated, const Size& untrimmedSize,
                            const Vec2& offset) {
    textureRect = rect;
    textureRectRotated = rotated;
    setContentSize(untrimmedSize);
    // The trimmed picture's centre sits `offset` away from the content's centre.
    pictureRect = Rect((untrimmedSize.width - rect.size.width) * 0.5f + offset.x,
                       (untrimmedSize.height - rect.size.height) * 0.5f + offset.y, rect.size.width,
                       rect.size.height);
    noteChange();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        // The texture area and content size stay as they were, so the node keeps its extent while
        // nothing is drawn.
        replaceTexture(nullptr);
        replaceFrame(nullptr);
        pictureMissing = true;
        noteChange();
        return;
    }
    if (frame == spriteFrame) {
        return;
    }
    replaceFrame(frame);
    replaceTexture(frame->getTexture());
    // A frame may come without a texture; that counts as a missing picture, not as a coloured
    // rectangle.
    pictureMissing = texture == nullptr;
    setPictureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize(),
                   frame->getOffset());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)); // logs
}

void Sprite::setBlendFunc(BlendMode mode) {
    if (mode != blend) {
        blend = mode;
        noteChange();
    }
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped != flippedX) {
        flippedX = flipped;
        noteChange();
    }
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped != flippedY) {
        flippedY = flipped;
        noteChange();
    }
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || pictureRect.size.width <= 0 || pictureRect.size.height <= 0) {
        return;
    }
    AffineTransform modelView = transform;
    // The mirror spans the whole content size, not just the trimmed picture, so the trim margins
    // swap sides too. At content width 100, a picture covering x 25 to 85 lands on 15 to 75.
    if (flippedX || flippedY) {
        const Size& size = getContentSize();
        modelView =
            modelView *
            AffineTransform{
                flippedX ? -1.0f : 1.0f,   0, 0, flippedY ? -1.0f : 1.0f, flippedX ? size.width : 0,
                flippedY ? size.height : 0};
    }
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    if (texture) {
        TexturedQuad quad;
        quad.texture = texture;
        // Content units to the texture's texels.
        const float texels = texture->getContentScale();
        // A picture stored turned takes up swapped sides in the texture: 60x40 upright is read
        // from a 40x60 area.
        const Size size = textureRectRotated ? Size(textureRect.size.height, textureRect.size.width)
                                             : textureRect.size;
        quad.source = Rect(textureRect.origin * texels, size * texels);
        quad.sourceRotated = textureRectRotated;
        quad.destination = pictureRect;
        quad.transform = modelView;
        quad.color = color;
        quad.blend = blend;
        renderer->drawTexturedQuad(quad);
    } else if (!pictureMissing) {
        renderer->drawColorQuad(pictureRect, modelView, color, blend);
    }
}

} // namespace engine
