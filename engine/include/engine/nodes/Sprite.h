#pragma once

#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

// A node that shows a picture: an image file, a part of a texture, or a named frame of an atlas.
// Its content size is the picture's original (untrimmed) size and its anchor the centre. A file
// or frame that cannot be found still makes a sprite: it shows no picture and the loader logs one
// line. A sprite that was never given a picture but has a texture rectangle is drawn as a
// rectangle of its colour (separator lines, plain blocks).
//
// Rectangles on a texture are in content units: texels over the texture's content scale, so a
// sprite of a half-size set measures what the full set's does (see Texture2D).
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    // `rect` in content units of the file's picture, from its top-left corner.
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    // `rect` as in setTextureRect: content units from the top-left, the picture's own size.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    // The whole texture, unless a texture rectangle is already set; null keeps only the colour.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture; } // retained by this sprite; may be null
    // The part of the texture shown, in content units from its top-left corner; the content size
    // becomes the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    // With `rotated` the texture holds the picture turned clockwise (the rectangle keeps the
    // picture's own size; on the texture it is rect.height wide); `untrimmedSize` becomes the
    // content size, with the rectangle centred in it.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return textureRect; }
    bool isTextureRectRotated() const { return textureRectRotated; }

    // Shows the frame (texture, rectangle, trim and rotation); the content size becomes its
    // original size. A null or unknown frame leaves no picture and keeps the content size.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const {
        return spriteFrame;
    } // retained by this sprite; may be null
    // Whether a picture is shown (false after a missing file or frame).
    bool hasPicture() const { return texture != nullptr; }

    void setBlendFunc(BlendMode mode);
    BlendMode getBlendFunc() const { return blend; }

    // Mirrors the picture about the content's centre; the node's geometry is unchanged.
    void setFlippedX(bool flipped);
    bool isFlippedX() const { return flippedX; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return flippedY; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Sprite() = default;
    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

private:
    void replaceTexture(Texture2D* newTexture);
    void replaceFrame(SpriteFrame* newFrame);
    void setPictureRect(const Rect& rect, bool rotated, const Size& untrimmedSize,
                        const Vec2& offset);
    void noteChange();

    Texture2D* texture = nullptr;       // one reference
    SpriteFrame* spriteFrame = nullptr; // one reference
    Rect textureRect;
    bool textureRectRotated = false;
    // Where the picture lies in the content (trimmed frames sit off-centre), local units.
    Rect pictureRect;
    // A file or frame was asked for and could not be had: draw nothing rather than a block.
    bool pictureMissing = false;
    BlendMode blend = BlendMode::Normal;
    bool flippedX = false;
    bool flippedY = false;
};

} // namespace engine
