/*
 * Lets other nodes be drawn into a texture and shows that texture through a sprite. A begin call
 * opens a pass on a renderer, and end closes it on the same one; activeRenderer is set only
 * between the two. The sprite is not added as a child: draw visits it directly.
 */
#include "engine/nodes/RenderTexture.h"

#include "engine/app/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace engine {
namespace {

Color4B toColor(float r, float g, float b, float a) {
    return Color4F(r, g, b, a).toColor4B();
}

} // namespace

RenderTexture* RenderTexture::create(int pixelsWide, int pixelsHigh) {
    return createAutoreleased(new (std::nothrow) RenderTexture(), [&](RenderTexture* node) {
        return node->initWithWidthAndHeight(pixelsWide, pixelsHigh);
    });
}

RenderTexture::~RenderTexture() {
    assert(!activeRenderer && "RenderTexture: destroyed between begin and end");
    // An open pass is closed first, while the texture it targets is still held. Either pointer
    // below can be null after a failed init.
    if (activeRenderer) {
        activeRenderer->endRenderTarget();
    }
    if (sprite) {
        sprite->release();
    }
    if (texture) {
        texture->release();
    }
}

bool RenderTexture::initWithWidthAndHeight(int pixelsWide, int pixelsHigh) {
    if (!Node::init()) {
        return false;
    }
    texture = Texture2D::createRenderTarget(pixelsWide, pixelsHigh);
    if (!texture) {
        return false;
    }
    // This node holds its own references to texture and sprite. The early failure returns release
    // nothing, since the destructor does that.
    texture->retain();
    sprite = Sprite::createWithTexture(texture);
    if (!sprite) {
        return false;
    }
    sprite->retain();
    const Size size = texture->getContentSize();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    sprite->setPosition(size.width * 0.5f, size.height * 0.5f);
    return true;
}

void RenderTexture::begin() {
    begin(Director::getInstance()->getRenderer());
}

void RenderTexture::begin(Renderer* renderer) {
    start(renderer, nullptr);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(Director::getInstance()->getRenderer(), r, g, b, a);
}

void RenderTexture::beginWithClear(Renderer* renderer, float r, float g, float b, float a) {
    const Color4B color = toColor(r, g, b, a);
    start(renderer, &color);
}

// A null clearColor opens the pass without a clear colour. With a pass already open or no
// renderer, nothing changes.
void RenderTexture::start(Renderer* renderer, const Color4B* clearColor) {
    assert(!activeRenderer && "RenderTexture: begin while already drawing into it");
    if (activeRenderer || !renderer) {
        return;
    }
    activeRenderer = renderer;
    if (clearColor) {
        renderer->beginRenderTarget(texture, *clearColor);
    } else {
        renderer->beginRenderTarget(texture);
    }
}

void RenderTexture::end() {
    if (!activeRenderer) {
        return; // begin had no renderer: nothing was opened
    }
    activeRenderer->endRenderTarget();
    // A pass inside a drawn frame was measured before it (the frame already redraws this
    // picture); any other pass changes the picture shown from the next frame on.
    const bool measured = activeRenderer->isInFrame();
    activeRenderer = nullptr;
    if (!measured) {
        noteVisibleChange();
    }
}

// An empty pass that only clears. Call it outside begin and end, since it opens and closes a pass
// of its own.
void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::draw(Renderer* renderer, const AffineTransform& transform) {
    // Never draw the picture into itself.
    if (!renderer || renderer->getRenderTarget() == texture) {
        return;
    }
    sprite->visit(renderer, transform);
}

} // namespace engine
