// Drawing driven by damage: which parts of the screen a frame redraws and hands on for presenting.

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/ClippingRectangleNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Director;
using engine::PixelRect;
using engine::Rect;
using engine::Vec2;

// The step passed to each mainLoop call; no real time goes by.
constexpr float kFrame = 1.0f / 60;
constexpr int kWidth = 200;
constexpr int kHeight = 300;

// A 10 x 10 square that counts the times it is drawn inside a frame (not in the measure).
class CountingSquare : public engine::Node {
public:
    // Autoreleased, so the caller has to add it to a parent before the pool is next cleared.
    static CountingSquare* create() {
        auto* square = new CountingSquare();
        square->setContentSize(engine::Size(10, 10));
        square->autorelease();
        return square;
    }
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override {
        // draw is also called outside a frame, when the director measures what a node covers.
        // Counting those calls would hide whether a partial frame skipped the node.
        if (renderer && renderer->isInFrame()) {
            ++framesDrawn;
        }
        if (renderer) {
            renderer->drawColorQuad(Rect(0, 0, 10, 10), transform, Color4B(0, 200, 0, 255));
        }
    }
    int framesDrawn = 0;
};

// A grey table with one 20 x 30 red card on a 200 x 300 surface, one pixel per scene unit.
class DirectorDrawingTest : public ::testing::Test {
protected:
    // The view and renderer have to be in place before the first frame. That frame enters the
    // scene and draws it whole, so each test starts from a finished picture and sees only the
    // damage of its own change.
    void SetUp() override {
        renderer = engine::sdl::SdlRenderer::createHeadless(kWidth, kHeight);
        ASSERT_TRUE(renderer);
        Director* director = Director::getInstance();
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        // The director gets a plain pointer while the fixture keeps ownership, so TearDown must
        // take it back before the renderer goes.
        director->setRenderer(renderer.get());
        scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create(Color4B(90, 90, 90, 255), kWidth, kHeight));
        card = engine::Sprite::create();
        card->setTextureRect(Rect(0, 0, 20, 30));
        card->setColor(Color3B(255, 0, 0));
        card->setPosition(50, 100); // covers 40..60 x 85..115 in scene units
        scene->addChild(card, 1);
        director->runWithScene(scene);
        frame();
    }
    // The order matters: the director lets go of the renderer, then is destroyed along with its
    // scene, then the pool drops what was still autoreleased, and only then does the renderer
    // itself go.
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        Director::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        renderer.reset();
    }

    void frame() { Director::getInstance()->mainLoop(kFrame); }
    std::uint64_t drawn() const { return Director::getInstance()->getDrawnFrames(); }
    // Scene units (y up) to the device pixels (y down) they cover.
    static PixelRect pixelsOf(float x0, float y0, float x1, float y1) {
        // The top edge in scene units becomes the y of the pixel rectangle. The card at 40..60 x
        // 85..115 gives x 40, y 300 - 115 = 185, width 20 and height 30.
        return {static_cast<int>(x0), kHeight - static_cast<int>(y1), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0)};
    }
    static bool inside(const PixelRect& part, const PixelRect& area) {
        // A part lies within the area exactly when cutting it to the area leaves it unchanged.
        return part.intersection(area) == part;
    }

    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
    engine::Scene* scene = nullptr; // retained by the director
    engine::Sprite* card = nullptr; // retained by the scene
};

TEST_F(DirectorDrawingTest, AStillFrameDrawsAndPresentsNothing) {
    const std::uint64_t before = drawn();
    // The draw call count must stand still as well, which also rules out a frame that was drawn
    // but not counted.
    const auto calls = renderer->getDrawCallCount();
    card->setPosition(card->getPosition()); // the value it has: no change
    frame();
    frame();
    EXPECT_EQ(drawn(), before);
    EXPECT_EQ(renderer->getDrawCallCount(), calls) << "no frame began";
    EXPECT_FALSE(Director::getInstance()->needsRedraw());
}

TEST_F(DirectorDrawingTest, MovingOneCardDamagesOnlyAroundItsOldAndNewPlace) {
    card->setPosition(80, 150); // now 70..90 x 135..165
    frame();
    const std::vector<PixelRect>& damage = renderer->getFrameDamage();
    // An empty damage list after a drawn frame stands for the whole screen, so the loops below
    // would have nothing to check.
    ASSERT_FALSE(damage.empty()) << "a partial frame, not a whole one";
    // Two pixels of slack all round for rounding and filtering.
    const PixelRect around = pixelsOf(38, 83, 92, 167);
    std::int64_t area = 0;
    for (const PixelRect& part : damage) {
        EXPECT_TRUE(inside(part, around))
            << part.x << "," << part.y << " " << part.w << "x" << part.h;
        area += part.area();
    }
    // Adds up how much of the place each part covers. This equals the place's area only if the
    // parts leave no gap and do not overlap within it.
    const auto covered = [&damage](const PixelRect& place) {
        std::int64_t sum = 0;
        for (const PixelRect& part : damage) {
            sum += part.intersection(place).area();
        }
        return sum == place.area();
    };
    EXPECT_TRUE(covered(pixelsOf(40, 85, 60, 115))) << "the old place";
    EXPECT_TRUE(covered(pixelsOf(70, 135, 90, 165))) << "the new place";
    // An eighth of the 200 x 300 surface is 7500 pixels. The two places themselves take 600 each.
    EXPECT_LT(area, std::int64_t{kWidth} * kHeight / 8);

    // And the picture is the one a whole redraw makes.
    const engine::Image partial = renderer->readPixels();
    Director::getInstance()->drawScene();
    EXPECT_TRUE(renderer->getFrameDamage().empty()) << "drawScene draws the whole screen";
    EXPECT_EQ(partial.pixels, renderer->readPixels().pixels);
}

TEST_F(DirectorDrawingTest, RemovedHiddenAndClippedNodesDamageWhereTheyShowed) {
    // The changes are plain function pointers, so their lambdas cannot capture and get the scene
    // and card as arguments.
    struct Case {
        const char* name;
        void (*change)(engine::Scene* scene, engine::Sprite* card);
        PixelRect expected; // the damage must cover this and stay within it grown by 2
    };
    const Case cases[] = {
        {"removed", [](engine::Scene*, engine::Sprite* card) { card->removeFromParent(); },
         pixelsOf(40, 85, 60, 115)},
        {"hidden", [](engine::Scene*, engine::Sprite* card) { card->setVisible(false); },
         pixelsOf(40, 85, 60, 115)},
        {"recoloured",
         [](engine::Scene*, engine::Sprite* card) { card->setColor(Color3B(0, 0, 255)); },
         pixelsOf(40, 85, 60, 115)},
        // Inside a clip of 45..55 x 90..110 only the clipped part shows, so only it changes.
        {"clipped",
         [](engine::Scene* scene, engine::Sprite* card) {
             auto* clip = engine::ClippingRectangleNode::create(Rect(45, 90, 10, 20));
             // Leaving the scene drops the scene's hold on the card. This extra reference keeps it
             // alive until the clip has taken it over, after which it is released again.
             card->retain();
             card->removeFromParent();
             scene->addChild(clip, 2);
             // Shows the scene without the card, so that its old place outside the clip is
             // repainted now and does not count towards the damage under test.
             Director::getInstance()->mainLoop(kFrame);
             clip->addChild(card);
             card->release();
             // Draws the card inside the clip, which leaves the move below as the only change
             // still undrawn.
             Director::getInstance()->mainLoop(kFrame);
             // The card now covers 42..62, and the damage must still stay at the clip's 45..55 and
             // not follow the card's full width.
             card->setPositionX(52);
         },
         pixelsOf(45, 90, 55, 110)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest sets up the fixture once per test, not per case, so the loop rebuilds it by
        // hand. The last case is torn down by GoogleTest itself. scene and card point to new
        // objects afterwards.
        TearDown();
        SetUp();
        c.change(scene, card);
        // Taken after the change, because the clipped case runs frames of its own.
        const std::uint64_t before = drawn();
        frame();
        ASSERT_EQ(drawn(), before + 1);
        // The damage may come in several parts; only their bounding box is compared here.
        const PixelRect damage = [this] {
            engine::DamageRegion region;
            for (const PixelRect& part : renderer->getFrameDamage()) {
                region.add(part);
            }
            return region.bounds();
        }();
        ASSERT_FALSE(damage.empty());
        EXPECT_TRUE(inside(c.expected, damage));
        // Moved by -2 and enlarged by 4, which adds two pixels on each side.
        EXPECT_TRUE(inside(damage, PixelRect{c.expected.x - 2, c.expected.y - 2, c.expected.w + 4,
                                             c.expected.h + 4}));
        const engine::Image partial = renderer->readPixels();
        Director::getInstance()->drawScene();
        EXPECT_EQ(partial.pixels, renderer->readPixels().pixels);
    }
}

TEST_F(DirectorDrawingTest, APartialFrameWalksOnlyTheSubtreesThatMeetItsDamage) {
    // A group far from the card, one near it (its square under the card's new place).
    engine::Node* far = engine::Node::create();
    CountingSquare* farSquare = CountingSquare::create();
    far->addChild(farSquare);
    far->setPosition(150, 250);
    scene->addChild(far, 2);
    engine::Node* near = engine::Node::create();
    CountingSquare* nearSquare = CountingSquare::create();
    near->addChild(nearSquare);
    near->setPosition(75, 140);
    scene->addChild(near, 2);
    // Draws the two new groups, so that their own appearance is not part of the damage measured
    // below.
    frame();
    const int farBefore = farSquare->framesDrawn;
    const int nearBefore = nearSquare->framesDrawn;

    card->setPosition(80, 150);
    frame();
    ASSERT_FALSE(renderer->getFrameDamage().empty());
    EXPECT_EQ(farSquare->framesDrawn, farBefore) << "walked a subtree the damage missed";
    // Drawn once for the frame, even if the damage consists of several parts.
    EXPECT_EQ(nearSquare->framesDrawn, nearBefore + 1);
    const engine::Image partial = renderer->readPixels();
    Director::getInstance()->drawScene();
    EXPECT_EQ(partial.pixels, renderer->readPixels().pixels);
    // Shows that the far square was skipped for lack of damage and not because it could not be
    // drawn.
    EXPECT_EQ(farSquare->framesDrawn, farBefore + 1) << "a whole frame draws everything";
}

} // namespace
