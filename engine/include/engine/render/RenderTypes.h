#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;

// How a drawn pixel meets what is already there. Colours are straight (not premultiplied) alpha.
//   Normal:   dst = src * srcAlpha + dst * (1 - srcAlpha)
//   Additive: dst = src * srcAlpha + dst (brightens; glows and highlights)
enum class BlendMode { Normal, Additive };

// One picture, or a part of one, placed in a node's space.
struct TexturedQuad {
    Texture2D* texture = nullptr; // not owned; must outlive the draw call
    // Texels of the texture, origin at the image's top-left corner. When `sourceRotated` is set
    // the texels hold the picture turned 90 degrees clockwise (atlas packing), so the rectangle
    // is the picture's height wide and its width high.
    Rect source;
    bool sourceRotated = false;
    // Where the picture goes, in the node's local units (y up). The source's top edge lands on
    // the destination's top (maximum y) edge.
    Rect destination;
    AffineTransform transform; // local units to scene units
    Color4B color;             // tint (rgb) and opacity (a)
    BlendMode blend = BlendMode::Normal;
};

// A corner of a triangle in a batch (particles, meshes).
struct Vertex {
    Vec2 position; // local units, y up
    Color4B color; // multiplies the texel; the whole colour when there is no texture
    Vec2 texCoord; // 0..1 across the texture, v = 0 at the image's top row
};

} // namespace engine
