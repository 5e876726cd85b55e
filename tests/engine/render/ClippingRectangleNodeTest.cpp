#include "engine/nodes/ClippingRectangleNode.h"

#include "RenderFixture.h"
#include "engine/nodes/ColorLayer.h"

#include <optional>

namespace render_test {
namespace {

// Records the renderer's clip as seen while it is drawn.
class ClipProbe : public Node {
public:
    static ClipProbe* create() {
        auto* probe = new ClipProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void draw(Renderer* renderer, const AffineTransform&) override {
        enabled = renderer->isScissorEnabled();
        rect = renderer->getScissorRect();
    }
    std::optional<bool> enabled;
    Rect rect;
};

using ClippingPixelTest = PixelTest;

TEST_P(ClippingPixelTest, NestedClipsDrawTheOverlapAndPopsRestoreTheEnclosingClip) {
    Node* root = Node::create();
    // Outer clip: scene (20, 20) .. (120, 120).
    auto* outer = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    outer->setPosition(20, 20);
    root->addChild(outer);
    // Inner clip, in the outer node's space: scene (70, 70) .. (170, 170); overlap (70..120).
    auto* inner = ClippingRectangleNode::create(Rect(50, 50, 100, 100));
    outer->addChild(inner);
    inner->addChild(ColorLayer::create(kWhite, kWidth, kHeight));
    auto* innerProbe = ClipProbe::create();
    inner->addChild(innerProbe);
    // Drawn after the inner clip closed: clipped by the outer one only.
    auto* after = ColorLayer::create(kRed, 40, 40);
    after->setPosition(-20, -20); // scene (0, 0) .. (40, 40)
    outer->addChild(after, 1);
    auto* afterProbe = ClipProbe::create();
    outer->addChild(afterProbe, 2);
    auto* outsideProbe = ClipProbe::create();
    root->addChild(outsideProbe, 1);

    const Image frame = drawFrame(root);
    EXPECT_TRUE(colorNear(at(frame, 95, 95), kWhite));   // in both
    EXPECT_TRUE(colorNear(at(frame, 119, 119), kWhite)); // last pixel of the overlap
    EXPECT_TRUE(colorNear(at(frame, 120, 100), kBlack)); // inner only
    EXPECT_TRUE(colorNear(at(frame, 60, 60), kBlack));   // outer only, not covered by red
    EXPECT_TRUE(colorNear(at(frame, 30, 30), kRed));     // outer clip after the pop
    EXPECT_TRUE(colorNear(at(frame, 10, 10), kBlack));   // red outside the outer clip

    ASSERT_TRUE(innerProbe->enabled.has_value());
    EXPECT_TRUE(*innerProbe->enabled);
    EXPECT_EQ(innerProbe->rect, Rect(70, 70, 50, 50));
    EXPECT_TRUE(*afterProbe->enabled);
    EXPECT_EQ(afterProbe->rect, Rect(20, 20, 100, 100));
    EXPECT_FALSE(*outsideProbe->enabled);
    EXPECT_EQ(outsideProbe->rect, Rect());
}

TEST_P(ClippingPixelTest, ClipsThatDoNotMeetDrawNothing) {
    auto* outer = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
    auto* inner = ClippingRectangleNode::create(Rect(100, 100, 50, 50));
    outer->addChild(inner);
    inner->addChild(ColorLayer::create(kWhite, kWidth, kHeight));
    const Image frame = drawFrame(outer);
    EXPECT_TRUE(colorNear(at(frame, 25, 25), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 125, 125), kBlack));
}

TEST_P(ClippingPixelTest, ClipFollowsTheViewScale) {
    // Two frame pixels per scene unit: the scene's (10, 10, 30, 30) is pixels (20..80).
    renderer->setViewScale(2, 2);
    auto* clip = ClippingRectangleNode::create(Rect(10, 10, 30, 30));
    clip->addChild(ColorLayer::create(kWhite, kWidth, kHeight));
    const Image frame = drawFrame(clip);
    EXPECT_TRUE(colorNear(at(frame, 20, 20), kWhite));
    EXPECT_TRUE(colorNear(at(frame, 79, 79), kWhite));
    EXPECT_TRUE(colorNear(at(frame, 19, 50), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 80, 50), kBlack));
}

INSTANTIATE_TEST_SUITE_P(Backends, ClippingPixelTest,
                         testing::Values(Backend::Software, Backend::Window, Backend::WindowGl),
                         backendName);

} // namespace
} // namespace render_test
