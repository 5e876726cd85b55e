#include "app/ShadowRenderTexture.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/ScaleTo.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/ColorMatch.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using engine::Color4B;
using engine::Director;
using engine::Node;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60;
constexpr int kSize = 100;
// The layer sits 5 right of and 5 below the spot where its texture would cover the screen
// exactly, so every shadow falls 5 right and 5 down of its node.
constexpr Vec2 kShadowOffset{5, -5};
constexpr Color4B kBackground{200, 200, 200, 255};
// Black at opacity 70 over the background: 200 * (255 - 70) / 255.
constexpr Color4B kShadowOnBackground{145, 145, 145, 255};
constexpr Color4B kRed{255, 0, 0, 255};

using test_support::colorNear;

// A 100 x 100 table drawn by the headless software renderer: a grey background, a shadow layer
// below the cards, and plain coloured squares as cards, all children of one scene.
class ShadowRenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = engine::sdl::SdlRenderer::createHeadless(kSize, kSize);
        ASSERT_TRUE(renderer);
        Director::getInstance()->setRenderer(renderer.get());
        scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create(kBackground, kSize, kSize), 0);
        layer = ShadowRenderTexture::create(engine::Size(kSize, kSize));
        ASSERT_TRUE(layer);
        layer->setPosition(Vec2(kSize * 0.5f, kSize * 0.5f) + kShadowOffset);
        scene->addChild(layer, 3);
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        test_support::EngineScope::reset();
        renderer.reset();
    }

    // A square of `side` centred at `center`, on the table unless `onStage` is false.
    engine::Sprite* card(Vec2 center, float side, Color4B color = kRed, bool onStage = true) {
        engine::Sprite* sprite = engine::Sprite::create();
        sprite->setTextureRect(engine::Rect(0, 0, side, side));
        sprite->setColor(engine::Color3B{color.r, color.g, color.b});
        sprite->setPosition(center);
        if (onStage) {
            scene->addChild(sprite, 4);
        }
        return sprite;
    }

    void frame() { Director::getInstance()->mainLoop(kFrame); }
    // The screen pixel whose lower-left corner is the scene point (x, y).
    Color4B at(int x, int y) const {
        const engine::Image image = renderer->readPixels();
        return image.pixelAt(x, image.height - 1 - y);
    }

    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
    engine::Scene* scene = nullptr;       // retained by the director
    ShadowRenderTexture* layer = nullptr; // retained by the scene
};

TEST_F(ShadowRenderTextureTest,
       ShadowIsTheNodesSilhouetteShiftedByTheLayerOffsetInTranslucentBlack) {
    engine::Sprite* square =
        card({40, 40}, 20); // covers 30..50 both ways; its shadow 35..55, 25..45
    layer->addNode(square);
    frame();

    EXPECT_TRUE(colorNear(at(40, 40), kRed));                // the card above its shadow
    EXPECT_TRUE(colorNear(at(52, 27), kShadowOnBackground)); // shadow beyond the card's corner
    EXPECT_TRUE(colorNear(at(52, 47), kBackground));         // right of the card, above the shadow
    EXPECT_TRUE(colorNear(at(32, 27), kBackground));         // below the card, left of the shadow
    EXPECT_TRUE(layer->getRenderTexture()->isVisible());
}

TEST_F(ShadowRenderTextureTest, AddingANodeTwiceTracksItOnceWithOneReference) {
    engine::Sprite* square = card({40, 40}, 20);
    const auto references = square->getReferenceCount();
    layer->addNode(square);
    layer->addNode(square);
    EXPECT_EQ(layer->getNodes().size(), 1u);
    EXPECT_EQ(square->getReferenceCount(), references + 1);

    layer->deleteNode(square);
    layer->deleteNode(square); // no longer tracked: nothing to drop
    EXPECT_TRUE(layer->getNodes().empty());
    EXPECT_EQ(square->getReferenceCount(), references);
}

TEST_F(ShadowRenderTextureTest, RemovingANodeRedrawsOnceAndItsShadowIsGone) {
    engine::Sprite* square = card({40, 40}, 20);
    engine::Sprite* other = card({80, 80}, 10);
    layer->addNode(square);
    layer->addNode(other);
    frame();
    ASSERT_TRUE(colorNear(at(52, 27), kShadowOnBackground));
    EXPECT_FALSE(layer->checkShouldRedraw());

    layer->deleteNode(square); // nothing on the table moves
    EXPECT_TRUE(layer->checkShouldRedraw());
    frame();
    EXPECT_TRUE(colorNear(at(52, 27), kBackground));
    EXPECT_TRUE(colorNear(at(86, 76), kShadowOnBackground)); // the other shadow stays
    EXPECT_FALSE(layer->checkShouldRedraw());
}

TEST_F(ShadowRenderTextureTest, WithNoNodeTheTextureIsHiddenAndNothingShades) {
    engine::Sprite* square = card({40, 40}, 20);
    layer->addNode(square);
    frame();
    layer->deleteAllNode();
    frame();
    EXPECT_FALSE(layer->getRenderTexture()->isVisible());
    EXPECT_TRUE(colorNear(at(52, 27), kBackground));
}

TEST_F(ShadowRenderTextureTest, AScaleOnlyChangeKeepsTheOldShadowUntilSomethingElseMoves) {
    engine::Sprite* square = card({40, 40}, 20);
    engine::Sprite* other = card({80, 80}, 10);
    layer->addNode(square);
    layer->addNode(other);
    frame();

    square->setScale(2); // now covers 20..60; its true shadow would reach 65 right, 15 down
    frame();
    EXPECT_TRUE(colorNear(at(62, 18), kBackground)); // still the small shadow

    other->setPosition(81, 80);
    frame();
    EXPECT_TRUE(colorNear(at(62, 18), kShadowOnBackground));
}

TEST_F(ShadowRenderTextureTest, ANodeOffStageCastsNoShadowButCountsForTheRedrawTest) {
    engine::Sprite* square = card({40, 40}, 20);
    engine::Sprite* offStage = card({20, 80}, 10, kRed, false);
    layer->addNode(square);
    layer->addNode(offStage);
    frame();
    EXPECT_TRUE(colorNear(at(52, 27), kShadowOnBackground));
    EXPECT_TRUE(colorNear(at(26, 76), kBackground)); // where its shadow would fall
    EXPECT_FALSE(layer->checkShouldRedraw());

    offStage->setPosition(21, 80);
    EXPECT_TRUE(layer->checkShouldRedraw());
}

// An action that ends without a last move: the shadow shows the node as the action left it.
struct ActionEndCase {
    std::string name;
    std::function<engine::Action*()> action;
    Vec2 probe;    // a pixel of the shadow that the action's last step changes
    Color4B after; // what it shows once the action is over
};

void PrintTo(const ActionEndCase& actionEndCase, std::ostream* out) {
    *out << actionEndCase.name;
}

class ShadowActionEndTest : public ShadowRenderTextureTest,
                            public testing::WithParamInterface<ActionEndCase> {};

// Every frame is drawn, as in a window. The frame whose update retires the action draws its last
// step, and a shadow left from the step before would stay until something else moved.
TEST_P(ShadowActionEndTest, TheLastStepOfAnActionShowsInTheShadow) {
    engine::Sprite* square = card({40, 40}, 20);
    layer->addNode(square);
    frame();
    square->runAction(GetParam().action());
    for (int i = 0; i < 60 && square->getNumberOfRunningActions() > 0; ++i) {
        frame();
    }
    ASSERT_EQ(square->getNumberOfRunningActions(), 0u);
    const int x = static_cast<int>(GetParam().probe.x);
    const int y = static_cast<int>(GetParam().probe.y);
    EXPECT_TRUE(colorNear(at(x, y), GetParam().after));
    frame();
    EXPECT_TRUE(colorNear(at(x, y), GetParam().after));
    EXPECT_FALSE(layer->checkShouldRedraw());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ShadowActionEndTest,
    testing::Values(
        // Over three frames: the frame before the end still shows it at a third of its opacity.
        ActionEndCase{
            "FadeOut", [] { return engine::FadeOut::create(3 * kFrame); }, {52, 27}, kBackground},
        // Growing to twice its size, 20..60 both ways: the shadow reaches 65 right, 15 down.
        ActionEndCase{"ScaleTo",
                      [] { return engine::ScaleTo::create(3 * kFrame, 2); },
                      {62, 18},
                      kShadowOnBackground}),
    [](const testing::TestParamInfo<ActionEndCase>& info) { return info.param.name; });

// What makes the next drawing redraw the shadows, after a frame that stored the positions.
struct RedrawCase {
    std::string name;
    std::function<void(ShadowRenderTexture*, Node* first, Node* second)> change;
    bool redraws;
};

void PrintTo(const RedrawCase& redrawCase, std::ostream* out) {
    *out << redrawCase.name;
}

class ShadowRedrawTest : public ShadowRenderTextureTest,
                         public testing::WithParamInterface<RedrawCase> {};

TEST_P(ShadowRedrawTest, RedrawTestSeesMovesActionsAndSetChangesOnly) {
    Node* first = card({40, 40}, 20);
    Node* second = card({80, 80}, 10);
    layer->addNode(first);
    layer->addNode(second);
    frame();
    ASSERT_FALSE(layer->checkShouldRedraw());

    GetParam().change(layer, first, second);
    EXPECT_EQ(layer->checkShouldRedraw(), GetParam().redraws);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShadowRedrawTest,
    testing::Values(
        RedrawCase{"Nothing", [](ShadowRenderTexture*, Node*, Node*) {}, false},
        RedrawCase{"SecondNodeMoves",
                   [](ShadowRenderTexture*, Node*, Node* second) {
                       second->setPosition(second->getPosition() + Vec2(0, 0.25f));
                   },
                   true},
        RedrawCase{"Rotation",
                   [](ShadowRenderTexture*, Node* first, Node*) { first->setRotation(30); }, false},
        RedrawCase{"Scale", [](ShadowRenderTexture*, Node* first, Node*) { first->setScale(1.5f); },
                   false},
        RedrawCase{"RunningActionWithoutMoving",
                   [](ShadowRenderTexture*, Node* first, Node*) {
                       first->runAction(engine::DelayTime::create(1));
                   },
                   true},
        RedrawCase{"NodeAdded",
                   [](ShadowRenderTexture* layer, Node*, Node*) { layer->addNode(Node::create()); },
                   true},
        RedrawCase{"NodeRemoved",
                   [](ShadowRenderTexture* layer, Node* first, Node*) { layer->deleteNode(first); },
                   true},
        RedrawCase{"NodeTakenOutAndAddedAgain",
                   [](ShadowRenderTexture* layer, Node* first, Node*) {
                       // Same set and count, but it now goes last: the stored positions pair
                       // with the other nodes.
                       layer->deleteNode(first);
                       layer->addNode(first);
                   },
                   true}),
    [](const testing::TestParamInfo<RedrawCase>& info) { return info.param.name; });

} // namespace
