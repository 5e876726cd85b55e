#pragma once

#include "engine/nodes/Node.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

// A picture stretched around a fixed centre: the corners keep their size, the edges stretch
// along one axis and the centre rectangle along both, so panels of any content size keep their
// rounded borders. When the content is smaller than the borders, the borders shrink in
// proportion. Without a picture it draws nothing (a plain container with opacity and colour).
// The anchor is the centre.
class NinePatchSprite : public Node {
public:
    // No picture.
    static NinePatchSprite* create();
    // `centerRect` is the stretchable part, in content units (texels over the texture's content
    // scale) from the picture's top-left corner; an empty one means the middle third. Null when the
    // picture cannot be loaded (logged).
    static NinePatchSprite* create(const std::string& filename, const Rect& centerRect);
    static NinePatchSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& centerRect);
    static NinePatchSprite* createWithSpriteFrameName(const std::string& name,
                                                      const Rect& centerRect);
    ~NinePatchSprite() override;

    void setCenterRect(const Rect& centerRect);
    const Rect& getCenterRect() const { return centerRect; }
    // The picture's own size (0 without one).
    const Size& getOriginalSize() const { return pictureRect.size; }
    Texture2D* getTexture() const { return texture; } // retained by this node; may be null

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    NinePatchSprite() = default;
    bool init() override;
    // False when the picture cannot be had; the content size becomes the picture's size.
    virtual bool initWithFile(const std::string& filename, const Rect& centerRect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& centerRect);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& centerRect);

private:
    bool initWithPicture(Texture2D* texture, const Rect& rect, bool rotated,
                         const Rect& centerRect);
    // A part of the picture (texels from its top-left corner) as texels on the sheet.
    Rect sheetRect(const Rect& part) const;

    Texture2D* texture = nullptr; // one reference
    Rect pictureRect;             // on the sheet, the picture's own (unturned) size
    bool rotated = false;         // stored turned clockwise on the sheet
    Rect centerRect;
};

} // namespace engine
