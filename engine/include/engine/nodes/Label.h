#pragma once

#include "engine/nodes/Node.h"
#include "engine/nodes/TextLayout.h"
#include "engine/render/FontFace.h"

#include <string>
#include <vector>

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// Text in a TrueType or OpenType font (a collection opens its first face), one texel per scene
// unit at the font size in pixels.
//
// Size: without dimensions the content is the text's extent: the widest line by the number of
// lines times the font's line height. A dimension that is set replaces that extent: a width
// wraps the text within it (at spaces and between CJK characters), a height clips it. Lines
// align inside the content horizontally and, when the height is fixed, vertically. Sizes come
// from the font's metrics alone, so they are right with no renderer at all.
//
// Drawing: the text, its shadow and its glow are rasterised together into a texture the first
// time the label is drawn after a change, and shown as one quad tinted by the node's displayed
// colour and opacity (its own, times its parent's where the parent cascades). The shadow and the
// glow may reach outside the content. A font that cannot be opened is reported once; such a
// label keeps zero size and draws nothing. The anchor is the centre.
class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size(0, 0),
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    // UTF-8; "\n" breaks a line.
    void setString(const std::string& text);
    const std::string& getString() const { return text; }

    const std::string& getFontFile() const { return fontFile; }
    float getFontSize() const { return fontSize; }
    // False when the font could not be opened.
    bool hasFont() const { return fontAvailable; }

    // The colour and opacity of the glyphs themselves, under the node's tint.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor; }

    // A copy of the glyphs in `color` (its alpha is the shadow's opacity), moved by `offset`
    // (y up) and blurred over `blurRadius` units.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    // A soft halo of `color` around the glyphs.
    void enableGlow(const Color4B& color);
    // Removes shadow and glow.
    void disableEffect();
    bool isShadowEnabled() const { return shadowEnabled; }
    const Color4B& getShadowColor() const { return shadowColor; }
    const Size& getShadowOffset() const { return shadowOffset; }
    int getShadowBlurRadius() const { return shadowBlurRadius; }
    bool isGlowEnabled() const { return glowEnabled; }
    const Color4B& getGlowColor() const { return glowColor; }

    // 0 leaves that side to the text. Negative or non-finite values count as 0.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions; }
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment; }
    TextVAlignment getVerticalAlignment() const { return vAlignment; }

    // The font's distance between baselines; 0 without a font.
    float getLineHeight() const { return static_cast<float>(lineHeight); }
    int getStringNumLines() const { return static_cast<int>(lines.size()); }
    // The lines as laid out, after wrapping.
    const std::vector<TextLayout::Line>& getLines() const { return lines; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Label() = default;
    virtual bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment,
                             TextVAlignment vAlignment);

private:
    int pixelSize() const;
    // Lays the text out again and sets the content size; the texture follows at the next draw.
    void updateLayout();
    void markTextureDirty();
    void rebuildTexture();
    void replaceTexture(Texture2D* newTexture);

    std::string text;
    std::string fontFile;
    float fontSize = 0;
    Size dimensions;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    Color4B textColor = Color4B::WHITE;
    bool shadowEnabled = false;
    Color4B shadowColor = Color4B::BLACK;
    Size shadowOffset;
    int shadowBlurRadius = 0;
    bool glowEnabled = false;
    Color4B glowColor = Color4B::WHITE;

    bool fontAvailable = false;
    std::vector<TextLayout::Line> lines;
    // The drawn coverage of a single unwrapped line, made with its measure and used by the next
    // texture build; empty otherwise.
    FontFace::Coverage lineCoverage;
    int lineHeight = 0;
    int glyphHeight = 0; // height of one rendered line's glyph box

    Texture2D* texture = nullptr; // one reference; null when there is nothing to draw
    Rect textureDestination;      // where the texture lies, local units (effects reach outside)
    bool textureDirty = true;
};

} // namespace engine
