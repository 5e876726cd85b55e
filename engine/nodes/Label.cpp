#include "engine/nodes/Label.h"

#include "engine/render/FontCache.h"
#include "engine/render/FontFace.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <new>
#include <utility>

namespace engine {
namespace {

// One channel of coverage (0..1) over the raster canvas, rows from the top.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    Mask(int width, int height)
        : width(width)
        , height(height)
        , values(static_cast<std::size_t>(width) * height, 0.0f) {}
    float at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;
        }
        return values[static_cast<std::size_t>(y) * width + x];
    }
    float& ref(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }
};

// A box filter of `radius` along one axis; `useMax` makes it a dilation instead of a mean.
Mask filterAxis(const Mask& in, int radius, bool horizontal, bool useMax) {
    Mask out(in.width, in.height);
    const int span = 2 * radius + 1;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float acc = 0;
            for (int k = -radius; k <= radius; ++k) {
                const float v = horizontal ? in.at(x + k, y) : in.at(x, y + k);
                acc = useMax ? std::max(acc, v) : acc + v;
            }
            out.ref(x, y) = useMax ? acc : acc / static_cast<float>(span);
        }
    }
    return out;
}

Mask blur(Mask mask, int radius) {
    if (radius <= 0) {
        return mask;
    }
    // Two box passes come close to a Gaussian.
    for (int pass = 0; pass < 2; ++pass) {
        mask = filterAxis(filterAxis(mask, radius, true, false), radius, false, false);
    }
    return mask;
}

Mask dilate(const Mask& mask, int radius) {
    return filterAxis(filterAxis(mask, radius, true, true), radius, false, true);
}

// Straight-alpha "over" of `coverage` in `color` onto the canvas, moved by (dx, dy) pixels.
void paint(std::vector<float>& rgba, const Mask& coverage, Color4B color, int dx, int dy) {
    const Color4F c(color);
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x) {
            const float a = coverage.at(x - dx, y - dy) * c.a;
            if (a <= 0) {
                continue;
            }
            float* px = &rgba[(static_cast<std::size_t>(y) * coverage.width + x) * 4];
            const float below = px[3] * (1 - a);
            const float out = a + below;
            px[0] = (c.r * a + px[0] * below) / out;
            px[1] = (c.g * a + px[1] * below) / out;
            px[2] = (c.b * a + px[2] * below) / out;
            px[3] = out;
        }
    }
}

// 0..1 to a byte, rounded half away from zero. In double, v * 255 + 0.5 is exact for every float
// in range, so truncating it rounds exactly as lround, at a fraction of its cost.
std::uint8_t toChannel(float v) {
    const float clamped = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    return static_cast<std::uint8_t>(static_cast<double>(clamped) + 0.5);
}

// How far the glow reaches beyond the glyphs, in pixels.
int glowRadiusFor(int pixelSize) {
    return std::max(2, static_cast<int>(std::lround(pixelSize * 0.08)));
}

} // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    return createAutoreleased(new (std::nothrow) Label(), [&](Label* label) {
        return label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
    });
}

Label::~Label() {
    replaceTexture(nullptr);
}

bool Label::initWithTTF(const std::string& newText, const std::string& newFontFile,
                        float newFontSize, const Size& newDimensions, TextHAlignment newHAlignment,
                        TextVAlignment newVAlignment) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text = newText;
    fontFile = newFontFile;
    fontSize = std::isfinite(newFontSize) ? newFontSize : 0;
    hAlignment = newHAlignment;
    vAlignment = newVAlignment;
    auto sane = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    dimensions = Size(sane(newDimensions.width), sane(newDimensions.height));
    updateLayout();
    return true;
}

int Label::pixelSize() const {
    return std::max(0, static_cast<int>(std::lround(std::min(fontSize, 4096.0f))));
}

void Label::setString(const std::string& newText) {
    if (newText == text) {
        return;
    }
    text = newText;
    updateLayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color != textColor) {
        textColor = color;
        markTextureDirty();
    }
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled = true;
    shadowColor = color;
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    shadowOffset = Size(finite(offset.width), finite(offset.height));
    shadowBlurRadius = std::max(0, blurRadius);
    markTextureDirty();
}

void Label::enableGlow(const Color4B& color) {
    glowEnabled = true;
    glowColor = color;
    markTextureDirty();
}

void Label::disableEffect() {
    if (shadowEnabled || glowEnabled) {
        shadowEnabled = false;
        glowEnabled = false;
        markTextureDirty();
    }
}

void Label::setDimensions(float width, float height) {
    assert(!(width < 0) && !(height < 0) && "Label: dimensions cannot be negative");
    auto sane = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    const Size wanted(sane(width), sane(height));
    if (wanted == dimensions) {
        return;
    }
    dimensions = wanted;
    updateLayout();
}

void Label::setAlignment(TextHAlignment newHAlignment) {
    setAlignment(newHAlignment, vAlignment);
}

void Label::setAlignment(TextHAlignment newHAlignment, TextVAlignment newVAlignment) {
    if (newHAlignment != hAlignment || newVAlignment != vAlignment) {
        hAlignment = newHAlignment;
        vAlignment = newVAlignment;
        markTextureDirty();
    }
}

void Label::updateLayout() {
    FontFace* face = FontCache::getInstance()->getFont(fontFile, pixelSize()); // reports failure
    fontAvailable = face != nullptr;
    if (!face) {
        lines.clear();
        lineCoverage = {};
        lineHeight = 0;
        glyphHeight = 0;
        setContentSize(Size());
        markTextureDirty();
        return;
    }
    lineHeight = face->getLineHeight();
    glyphHeight = face->getHeight();
    const int maxWidth = static_cast<int>(std::floor(dimensions.width));
    if (isRunning() && isVisible() && !text.empty() && maxWidth <= 0 &&
        text.find('\n') == std::string::npos) {
        // A shown label is drawn next, and drawing one line that does not wrap measures it too:
        // its text is shaped once instead of once for the size and again for the picture (the
        // clock's changes every second). Labels made off stage only measure, as some never show.
        std::string line = TextLayout::sanitize(text);
        int width = 0;
        lineCoverage = line.empty() ? FontFace::Coverage{} : face->rasterizeMeasured(line, width);
        lines.assign(1, TextLayout::Line{std::move(line), width});
    } else {
        lineCoverage = {};
        lines = TextLayout::layout(text, *face, maxWidth);
    }
    int widest = 0;
    for (const TextLayout::Line& line : lines) {
        widest = std::max(widest, line.width);
    }
    const float textHeight = static_cast<float>(lines.size()) * static_cast<float>(lineHeight);
    setContentSize(Size(dimensions.width > 0 ? dimensions.width : static_cast<float>(widest),
                        dimensions.height > 0 ? dimensions.height : textHeight));
    markTextureDirty();
}

void Label::markTextureDirty() {
    textureDirty = true;
    if (isRunning()) {
        noteVisibleChange();
    }
}

void Label::replaceTexture(Texture2D* newTexture) {
    if (newTexture) {
        newTexture->retain();
    }
    if (texture) {
        texture->release();
    }
    texture = newTexture;
}

void Label::rebuildTexture() {
    textureDirty = false;
    replaceTexture(nullptr);
    FontFace* face =
        fontAvailable ? FontCache::getInstance()->getFont(fontFile, pixelSize()) : nullptr;
    const Size& size = getContentSize();
    const int boxWidth = static_cast<int>(std::ceil(size.width));
    const int boxHeight = static_cast<int>(std::ceil(size.height));
    if (!face || lines.empty() || boxWidth <= 0 || boxHeight <= 0) {
        return;
    }

    // Room around the box for what the effects throw outside it.
    const int glow = glowEnabled ? glowRadiusFor(pixelSize()) : 0;
    const int shadowX = shadowEnabled ? static_cast<int>(std::lround(shadowOffset.width)) : 0;
    const int shadowY = shadowEnabled ? -static_cast<int>(std::lround(shadowOffset.height)) : 0;
    const int shadowBlur = shadowEnabled ? shadowBlurRadius * 2 : 0;
    const int padLeft = std::max(glow, std::max(0, -shadowX) + shadowBlur);
    const int padRight = std::max(glow, std::max(0, shadowX) + shadowBlur);
    const int padTop = std::max(glow, std::max(0, -shadowY) + shadowBlur);
    const int padBottom = std::max(glow, std::max(0, shadowY) + shadowBlur);
    const int width = boxWidth + padLeft + padRight;
    const int height = boxHeight + padTop + padBottom;

    // The glyphs' coverage, each line placed by the alignment and clipped to the box; where
    // lines overlap, the larger coverage.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height, 0);
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    int top = 0;
    if (vAlignment == TextVAlignment::CENTER) {
        top = (boxHeight - textHeight) / 2;
    } else if (vAlignment == TextVAlignment::BOTTOM) {
        top = boxHeight - textHeight;
    }
    // The first line's drawing, when the layout kept it, is used once.
    FontFace::Coverage firstLine = std::exchange(lineCoverage, {});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLayout::Line& line = lines[i];
        const FontFace::Coverage drawn = i == 0 && !firstLine.empty()
                                             ? std::move(firstLine)
                                             : face->rasterizeCoverage(line.text);
        if (drawn.empty()) {
            continue;
        }
        int left = 0;
        if (hAlignment == TextHAlignment::CENTER) {
            left = (boxWidth - line.width) / 2;
        } else if (hAlignment == TextHAlignment::RIGHT) {
            left = boxWidth - line.width;
        }
        const int lineTop = top + static_cast<int>(i) * lineHeight + (lineHeight - glyphHeight) / 2;
        // The part of the line inside the box.
        const int x0 = std::max(0, -left);
        const int x1 = std::min(drawn.width, boxWidth - left);
        for (int y = std::max(0, -lineTop); y < drawn.height && lineTop + y < boxHeight; ++y) {
            const std::uint8_t* from = &drawn.values[static_cast<std::size_t>(y) * drawn.width];
            std::uint8_t* to = &coverage[static_cast<std::size_t>(lineTop + y + padTop) * width];
            for (int x = x0; x < x1; ++x) {
                std::uint8_t& cell = to[left + padLeft + x];
                cell = std::max(cell, from[x]);
            }
        }
    }

    if (!shadowEnabled && !glowEnabled) {
        // One coverage over a clear canvas: "over" leaves the colour itself wherever the coverage
        // is not zero, and the coverage times the opacity as alpha. The same texels as the canvas
        // below, without its four floats a texel (the clock's label is redrawn every second).
        // Each coverage byte's alpha, worked out once; -1 where the texel stays clear.
        const float opacity = Color4F(textColor).a;
        std::array<std::int16_t, 256> alphaOf{};
        for (std::size_t c = 0; c < alphaOf.size(); ++c) {
            const float a = static_cast<float>(c) / 255.0f * opacity;
            alphaOf[c] = a > 0 ? toChannel(a) : -1;
        }
        Image image(width, height);
        for (std::size_t i = 0; i < coverage.size(); ++i) {
            const std::int16_t alpha = alphaOf[coverage[i]];
            if (alpha < 0) {
                continue;
            }
            std::uint8_t* px = &image.pixels[i * 4];
            px[0] = textColor.r;
            px[1] = textColor.g;
            px[2] = textColor.b;
            px[3] = static_cast<std::uint8_t>(alpha);
        }
        replaceTexture(Texture2D::createWithImage(std::move(image)));
        textureDestination = Rect(static_cast<float>(-padLeft),
                                  size.height - static_cast<float>(boxHeight + padBottom),
                                  static_cast<float>(width), static_cast<float>(height));
        return;
    }
    Mask glyphs(width, height);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        glyphs.values[i] = static_cast<float>(coverage[i]) / 255.0f;
    }
    std::vector<float> canvas(static_cast<std::size_t>(width) * height * 4, 0.0f);
    if (shadowEnabled) {
        paint(canvas, blur(glyphs, shadowBlurRadius), shadowColor, shadowX, shadowY);
    }
    if (glowEnabled) {
        paint(canvas, blur(dilate(glyphs, glow / 2), (glow + 1) / 2), glowColor, 0, 0);
    }
    paint(canvas, glyphs, textColor, 0, 0);

    Image image(width, height);
    for (std::size_t i = 0; i < canvas.size(); ++i) {
        image.pixels[i] = toChannel(canvas[i]);
    }
    replaceTexture(Texture2D::createWithImage(std::move(image)));
    // Local units: the box's top edge is the content's top, y up.
    textureDestination =
        Rect(static_cast<float>(-padLeft), size.height - static_cast<float>(boxHeight + padBottom),
             static_cast<float>(width), static_cast<float>(height));
}

void Label::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer) {
        return;
    }
    if (textureDirty) {
        rebuildTexture();
    }
    if (!texture) {
        return;
    }
    TexturedQuad quad;
    quad.texture = texture;
    quad.source = Rect(Vec2(), texture->getContentSize());
    quad.destination = textureDestination;
    quad.transform = transform;
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    renderer->drawTexturedQuad(quad);
}

} // namespace engine
