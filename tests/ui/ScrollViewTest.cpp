#include "ui/list/ScrollView.h"

#include "ListTestFixture.h"
#include "engine/events/Touch.h"
#include "engine/nodes/ClippingRectangleNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/ColorMatch.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

namespace {

using engine::Node;
using engine::Rect;
using list_test::kFrame;
using list_test::Size;
using list_test::Vec2;

// A scroll view whose running scroll can be read and started from a test.
class ProbeScrollView : public ScrollView {
public:
    static ProbeScrollView* create(const Size& size) {
        return engine::createAutoreleased(
            new (std::nothrow) ProbeScrollView(),
            [&](ProbeScrollView* v) { return v->initWithViewSize(size, nullptr); });
    }
    using ScrollView::autoScrollTargetDelta;
    using ScrollView::autoScrollTotalTime;
    using ScrollView::startAutoScroll;
};

// The view at scene (100, 200), 300 x 400, over a container of 300 x 1200 that starts at the
// middle of its range: offsets run from -800 (the container's top at the view's top) to 0 (its
// bottom at the view's bottom).
class ScrollViewTest : public list_test::ListTestFixture {
protected:
    void SetUp() override {
        ListTestFixture::SetUp();
        scroll = ProbeScrollView::create(Size(300, 400));
        scroll->setPosition(100, 200);
        scroll->setDirection(ScrollView::Direction::Vertical);
        scroll->setContainerSize(Size(300, 1200));
        scroll->setContentOffset(Vec2(0, -400));
        scene->addChild(scroll);
        step();
    }

    float offsetY() const { return scroll->getContentOffset().y; }

    // Steps frames until the running scroll ends; the number of frames it took, or -1.
    int settle(int limit = 600) {
        for (int frames = 1; frames <= limit; ++frames) {
            step();
            if (!scroll->isAutoScrolling()) {
                return frames;
            }
        }
        return -1;
    }

    static constexpr Vec2 kInside{250, 400};
    ProbeScrollView* scroll = nullptr; // retained by the scene
};

TEST_F(ScrollViewTest, CreationGivesTheDefaultsAndAContainerAnchoredAtItsCorner) {
    ScrollView* plain = ScrollView::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getViewSize(), Size(200, 200));
    ASSERT_NE(plain->getContainer(), nullptr);
    EXPECT_EQ(plain->getContainer()->getParent(), plain);
    EXPECT_EQ(plain->getContainer()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(plain->getContainer()->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(plain->getDirection(), ScrollView::Direction::Both);
    EXPECT_TRUE(plain->isTouchEnabled());
    EXPECT_TRUE(plain->isBounceable());
    EXPECT_TRUE(plain->isInertiaScrollEnabled());
    plain->setTouchEnabled(false);
    EXPECT_FALSE(plain->isTouchEnabled());
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndANewContainerReplacesEverything) {
    Node* row = Node::create();
    scroll->addChild(row, 3, 7);
    EXPECT_EQ(row->getParent(), scroll->getContainer());
    EXPECT_EQ(row->getTag(), 7);
    scroll->removeChild(row);
    EXPECT_EQ(row->getParent(), nullptr);
    EXPECT_EQ(scroll->getContainer()->getChildrenCount(), 0u);

    scroll->setContainer(nullptr);
    ASSERT_NE(scroll->getContainer(), nullptr);
    const engine::RefPtr<Node> old(scroll->getContainer()); // the view lets it go
    scroll->addChild(Node::create());
    Node* fresh = Node::create();
    fresh->setAnchorPoint(Vec2(0.5f, 0.5f));
    scroll->setContainer(fresh);
    EXPECT_EQ(scroll->getContainer(), fresh);
    EXPECT_EQ(fresh->getParent(), scroll);
    EXPECT_EQ(fresh->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(scroll->getChildrenCount(), 1u);
    EXPECT_EQ(old->getParent(), nullptr);
}

// The finger counts as dragging once it is 0.04375 inch from where it went down, measured in
// screen pixels along the view's direction.
TEST_F(ScrollViewTest, DragThresholdIsAFixedDistanceInInchesOnTheScreen) {
    struct Case {
        const char* name;
        float frameScale; // screen pixels per scene unit
        float dpi;
        ScrollView::Direction direction;
        Vec2 movement; // scene units
        bool moved;
    };
    using D = ScrollView::Direction;
    const Case cases[] = {
        {"160 dpi: 7 pixels, just under", 1, 160, D::Vertical, {0, -6.9f}, false},
        {"160 dpi: 7 pixels, just over", 1, 160, D::Vertical, {0, -7.1f}, true},
        {"320 dpi: 14 pixels, just under", 1, 320, D::Vertical, {0, 13.9f}, false},
        {"320 dpi: 14 pixels, just over", 1, 320, D::Vertical, {0, 14.1f}, true},
        {"two pixels a unit: 3.6 units is 7.2 pixels", 2, 160, D::Vertical, {0, 3.6f}, true},
        {"two pixels a unit: 3.4 units is 6.8 pixels", 2, 160, D::Vertical, {0, 3.4f}, false},
        {"both axes: the diagonal counts", 1, 160, D::Both, {5, 5}, true},
        {"both axes: a short diagonal does not", 1, 160, D::Both, {4, 5}, false},
        {"vertical ignores sideways movement", 1, 160, D::Vertical, {50, 0}, false},
        {"horizontal ignores vertical movement", 1, 160, D::Horizontal, {0, 50}, false},
        {"horizontal counts sideways movement", 1, 160, D::Horizontal, {7.1f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useView(720 * c.frameScale, 1280 * c.frameScale, c.dpi);
        scroll->setDirection(c.direction);
        begin(kInside);
        move(kInside + c.movement);
        EXPECT_EQ(scroll->isTouchMoved(), c.moved);
        EXPECT_EQ(scroll->isScrolling(), c.moved);
        end(kInside + c.movement, 600);
        EXPECT_FALSE(scroll->isTouchMoved());
    }
}

TEST_F(ScrollViewTest, DragMovesTheContainerWithTheFingerAlongItsDirectionOnly) {
    begin(kInside);
    move(kInside + Vec2(30, -25));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -425));
    EXPECT_TRUE(scroll->isDragging());
}

TEST_F(ScrollViewTest, ReleaseVelocityComesFromTheLastFiveSamples) {
    // Three fast moves, then four slow ones; the release adds a fifth sample of no movement.
    Vec2 at = drag(kInside, Vec2(0, -50), 3);
    for (int i = 0; i < 4; ++i) {
        at += Vec2(0, -10);
        move(at);
    }
    end(at);
    // 40 units over 50 ms: 800 units/s; inertia carries 0.7 of it over (800 / 5)^(1/4) s.
    ASSERT_TRUE(scroll->isAutoScrolling());
    EXPECT_FLOAT_EQ(scroll->autoScrollTargetDelta.y, -560);
    EXPECT_FLOAT_EQ(scroll->autoScrollTargetDelta.x, 0);
    EXPECT_NEAR(scroll->autoScrollTotalTime, std::pow(160.0f, 0.25f), 1e-5f);
}

TEST_F(ScrollViewTest, ReleasesThatGiveNoVelocityOrASlowOneStartNothingInsideTheBounds) {
    struct Case {
        const char* name;
        Vec2 each;
        int steps;
        std::int64_t everyMs;
        Vec2 releaseAt; // relative to the last move
    };
    const Case cases[] = {
        {"no sample: no move, lifted outside the view", {0, 0}, 0, 10, {0, 500}},
        {"samples spanning 0.5 s", {0, -30}, 5, 100, {0, 0}},
        {"samples spanning no time", {0, -30}, 5, 0, {0, 0}},
        {"slower than 200 units/s", {0, -1}, 5, 10, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset(Vec2(0, -400));
        const Vec2 at = drag(kInside, c.each, c.steps, c.everyMs);
        const float beforeRelease = offsetY();
        end(at + c.releaseAt, c.everyMs);
        EXPECT_FALSE(scroll->isAutoScrolling());
        step(60);
        EXPECT_EQ(offsetY(), beforeRelease);
    }
}

TEST_F(ScrollViewTest, OutOfBoundsTheContainerFollowsAtFourTenthsOfTheFinger) {
    scroll->setContentOffset(Vec2(0, 0)); // at the lower edge of the range
    begin(kInside);
    move(kInside + Vec2(0, 20));
    EXPECT_FLOAT_EQ(offsetY(), 20); // it was in bounds: the whole step
    move(kInside + Vec2(0, 40));
    EXPECT_FLOAT_EQ(offsetY(), 28);
    move(kInside + Vec2(0, 30));
    EXPECT_FLOAT_EQ(offsetY(), 24);
}

TEST_F(ScrollViewTest, ReleasedOutOfBoundsItBouncesBackOverOneSecondToExactlyTheEdge) {
    scroll->setContentOffset(Vec2(0, -800));        // the upper end of the range
    const Vec2 at = drag(kInside, Vec2(0, -20), 5); // 20 + 4 x 8 units beyond it
    EXPECT_FLOAT_EQ(offsetY(), -852);
    end(at, 600); // held still: the samples span more than 0.5 s
    ASSERT_TRUE(scroll->isAutoScrolling());
    EXPECT_FLOAT_EQ(scroll->autoScrollTotalTime, 1);
    EXPECT_FLOAT_EQ(scroll->autoScrollTargetDelta.y, 52);
    step(30);
    EXPECT_TRUE(scroll->isAutoScrolling());
    EXPECT_LT(offsetY(), -800);
    EXPECT_GT(offsetY(), -852);
    // Still out of bounds at its first frame, the scroll brakes (two frames, 5 % of the way);
    // then the eased second is within 0.011 of its end after 59.4 % of it (36 frames) and lands
    // on the edge.
    const int frames = settle();
    EXPECT_GE(30 + frames, 37);
    EXPECT_LE(30 + frames, 39);
    EXPECT_EQ(offsetY(), -800);
    step(60);
    EXPECT_EQ(offsetY(), -800);
}

TEST_F(ScrollViewTest, AFlickOutOfBoundsComesBackInsideAndRests) {
    scroll->setContentOffset(Vec2(0, -100));
    const Vec2 at = drag(kInside, Vec2(0, 30), 5); // 1500 units/s towards the lower edge
    end(at);
    ASSERT_TRUE(scroll->isAutoScrolling());
    EXPECT_NE(settle(), -1);
    EXPECT_FALSE(scroll->isOutOfBoundary());
    EXPECT_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, WithoutBounceDragsAndFlicksStopExactlyAtTheEdge) {
    scroll->setBounceable(false);
    scroll->setContentOffset(Vec2(0, -30));
    Vec2 at = drag(kInside, Vec2(0, 20), 3);
    EXPECT_EQ(offsetY(), 0);
    end(at, 600);
    EXPECT_FALSE(scroll->isAutoScrolling());

    scroll->setContentOffset(Vec2(0, -700));
    at = drag(kInside, Vec2(0, -30), 3); // a flick far past the upper end
    end(at);
    ASSERT_TRUE(scroll->isAutoScrolling());
    EXPECT_NE(settle(), -1);
    EXPECT_EQ(offsetY(), -800);
    step(60);
    EXPECT_EQ(offsetY(), -800);
}

TEST_F(ScrollViewTest, ASmallContainerComesToRestAtItsAlignedEdge) {
    using H = ScrollView::HPos;
    using V = ScrollView::VPos;
    struct Case {
        const char* name;
        H hpos;
        V vpos;
        Size container;
        Vec2 restsAt;
    };
    const Case cases[] = {
        {"top: its top edge at the view's top", H::Left, V::Top, {300, 100}, {0, 300}},
        {"bottom: its bottom edge at the view's bottom", H::Left, V::Bottom, {300, 100}, {0, 0}},
        {"left: its left edge at the view's left", H::Left, V::Top, {100, 400}, {0, 0}},
        {"right: its right edge at the view's right", H::Right, V::Top, {100, 400}, {200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setDirection(ScrollView::Direction::Both);
        scroll->setContainerHPos(c.hpos);
        scroll->setContainerVPos(c.vpos);
        scroll->setContainerSize(c.container);
        scroll->setContentOffset(Vec2(50, 150));
        begin(kInside);
        end(kInside, 600);
        EXPECT_NE(settle(), -1);
        EXPECT_EQ(scroll->getContentOffset(), c.restsAt);
        EXPECT_EQ(scroll->minContainerOffset(), c.restsAt);
        EXPECT_EQ(scroll->maxContainerOffset(), c.restsAt);
    }
}

TEST_F(ScrollViewTest, MarginsKeepTheContainerOffTheViewsEdges) {
    // 10 at the top and 20 at the bottom: the container may stand that far off those edges.
    scroll->setMargin(10, 20, 0, 0);
    struct Case {
        float offset;
        float out;
    };
    for (const Case c : {Case{20, 0}, Case{30, -10}, Case{-810, 0}, Case{-815, 5}}) {
        SCOPED_TRACE(c.offset);
        scroll->setContentOffset(Vec2(0, c.offset));
        EXPECT_FLOAT_EQ(scroll->getHowMuchOutOfBoundary().y, c.out);
    }
}

TEST_F(ScrollViewTest, TheCachedOutOfBoundsAmountFollowsTheViewsSizeAndAlignment) {
    scroll->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(scroll->getHowMuchOutOfBoundary(), Vec2(0, 0));
    scroll->setViewSize(Size(300, 1300)); // now taller than the container, which goes on top
    EXPECT_EQ(scroll->getHowMuchOutOfBoundary(), Vec2(0, 100));
    scroll->setContainerVPos(ScrollView::VPos::Bottom);
    EXPECT_EQ(scroll->getHowMuchOutOfBoundary(), Vec2(0, 0));
    scroll->setContainerVPos(ScrollView::VPos::Top);
    EXPECT_EQ(scroll->getHowMuchOutOfBoundary(), Vec2(0, 100));
}

TEST_F(ScrollViewTest, AFourthFingerIsRefusedAndASecondOneEndsTheDrag) {
    begin(kInside, 1);
    EXPECT_TRUE(scroll->isDragging());
    begin(kInside + Vec2(0, 50), 2);
    EXPECT_FALSE(scroll->isDragging());
    begin(kInside + Vec2(0, 100), 3);
    begin(kInside + Vec2(0, 150), 4);
    EXPECT_EQ(scroll->getTouches().size(), 3u);

    // Each claimed finger still scrolls; the threshold no longer applies.
    move(kInside + Vec2(0, -30), 10, 1);
    EXPECT_FLOAT_EQ(offsetY(), -430);
    EXPECT_FALSE(scroll->isTouchMoved());
    move(kInside + Vec2(0, 80), 10, 3);
    EXPECT_FLOAT_EQ(offsetY(), -450);
    move(kInside + Vec2(0, 100), 10, 4); // refused finger: nothing
    EXPECT_FLOAT_EQ(offsetY(), -450);
}

TEST_F(ScrollViewTest, AnAttenuatedScrollEndsEarlyAtItsEasedPlaceUnlessAskedForTheTarget) {
    // Frames of 10 ms: progress 0.6 is the first within 0.011 of the end, (1 - 0.4^5).
    constexpr float kStep = 0.01f;
    auto framesUntilDone = [&] {
        for (int frames = 1; frames <= 200; ++frames) {
            director().mainLoop(kStep);
            if (!scroll->isAutoScrolling()) {
                return frames;
            }
        }
        return -1;
    };
    scroll->startAutoScroll(Vec2(0, -100), 1, true, false);
    EXPECT_EQ(framesUntilDone(), 60);
    EXPECT_NEAR(offsetY(), -400 - 100 * (1 - std::pow(0.4f, 5.0f)), 1e-3f);
    EXPECT_GT(offsetY(), -500);

    scroll->setContentOffset(Vec2(0, -400));
    scroll->scrollToOffset(Vec2(0, -500), 1, true);
    EXPECT_EQ(framesUntilDone(), 60);
    EXPECT_EQ(offsetY(), -500);
}

TEST_F(ScrollViewTest, ATouchStopsARunningScroll) {
    scroll->scrollToOffset(Vec2(0, -700), 1, false);
    step(10);
    const float stopped = offsetY();
    begin(kInside);
    EXPECT_FALSE(scroll->isAutoScrolling());
    step(10);
    EXPECT_EQ(offsetY(), stopped);
}

TEST_F(ScrollViewTest, HiddenViewsRefuseTouchesAndIgnoreMovesAndEnds) {
    Node* parent = Node::create();
    scene->addChild(parent);
    const engine::RefPtr<ScrollView> keep(scroll);
    scroll->removeFromParentAndCleanup(false);
    parent->addChild(scroll);
    scroll->setTouchEnabled(true); // the cleanup above took the listeners
    engine::Touch finger;
    finger.setTouchInfo(5, kInside, Vec2());

    parent->setVisible(false);
    EXPECT_FALSE(scroll->onTouchBegan(&finger, nullptr));
    parent->setVisible(true);
    scroll->setVisible(false);
    EXPECT_FALSE(scroll->onTouchBegan(&finger, nullptr));

    scroll->setVisible(true);
    ASSERT_TRUE(scroll->onTouchBegan(&finger, nullptr));
    scroll->setVisible(false);
    finger.setTouchInfo(5, kInside + Vec2(0, -50), Vec2());
    scroll->onTouchMoved(&finger, nullptr);
    EXPECT_EQ(offsetY(), -400);
    scroll->onTouchEnded(&finger, nullptr);
    EXPECT_EQ(scroll->getTouches().size(), 1u);
}

// A finger that lifts while the view is hidden must not stay counted: a later finger would
// never drag again.
TEST_F(ScrollViewTest, AFingerLiftedWhileHiddenDoesNotKeepTheNextOneFromDragging) {
    begin(kInside);
    ASSERT_EQ(scroll->getTouches().size(), 1u);
    // Kept alive, so that the next finger cannot take its place in memory.
    const engine::RefPtr<engine::Touch> first(scroll->getTouches().front());
    scroll->setVisible(false);
    end(kInside);
    scroll->setVisible(true);
    begin(kInside, 2);
    EXPECT_EQ(scroll->getTouches().size(), 1u);
    EXPECT_TRUE(scroll->isDragging());
    move(kInside + Vec2(0, -20), 10, 2);
    EXPECT_TRUE(scroll->isTouchMoved());
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewRectangleAreNotClaimed) {
    struct Case {
        const char* name;
        Vec2 at;
        bool claimed;
    };
    const Case cases[] = {
        {"lower-left corner", {100, 200}, true},
        {"upper-right corner", {400, 600}, true},
        {"left of it", {99, 300}, false},
        {"above it", {250, 601}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.at);
        EXPECT_EQ(scroll->getTouches().size(), c.claimed ? 1u : 0u);
        end(c.at, 600);
    }
    // The rectangle follows the scales of the view and its ancestors; a mirrored view covers
    // the same rectangle.
    Node* holder = Node::create();
    holder->setScale(0.5f);
    ScrollView* inner = ScrollView::create(Size(300, 400));
    inner->setPosition(100, 200);
    holder->addChild(inner);
    EXPECT_EQ(inner->getViewRect(), Rect(50, 100, 150, 200));
    inner->setScaleX(-1);
    EXPECT_EQ(inner->getViewRect(), Rect(50, 100, 150, 200));
}

TEST_F(ScrollViewTest, NodeVisibilityIsMeasuredAgainstTheShownPartOfTheContainer) {
    Node* row = Node::create();
    row->setContentSize(Size(300, 50));
    row->setPosition(0, 340); // the container's 400..800 shows at offset -400
    scroll->addChild(row);
    EXPECT_FALSE(scroll->isNodeVisible(row));
    row->setPosition(0, 380);
    EXPECT_TRUE(scroll->isNodeVisible(row));
}

TEST_F(ScrollViewTest, TheDelegateHearsEveryOffsetChange) {
    struct Counter : ScrollViewDelegate {
        void scrollViewDidScroll(ScrollView*) override { ++calls; }
        int calls = 0;
    } counter;
    scroll->setDelegate(&counter);
    scroll->setContentOffset(Vec2(0, -300));
    begin(kInside);
    move(kInside + Vec2(0, 10));
    EXPECT_EQ(counter.calls, 2);
    scroll->setDelegate(nullptr);
}

// A popup may close itself from its delegate while its list scrolls on.
TEST_F(ScrollViewTest, ADelegateMayRemoveTheViewWhileItScrollsOn) {
    struct Closer : ScrollViewDelegate {
        void scrollViewDidScroll(ScrollView* view) override {
            if (view->getParent() && view->getContentOffset().y < -450) {
                view->removeFromParent();
                ++closed;
            }
        }
        int closed = 0;
    } closer;
    scroll->setDelegate(&closer);
    scroll->scrollToOffset(Vec2(0, -600), 1, false);
    step(60);
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- The mouse wheel -------------------------------------------------------------------------

class ScrollViewWheelTest : public ScrollViewTest {
protected:
    void wheel(Vec2 at, float notchesY, float notchesX = 0) {
        const Vec2 screen = toScreen(at);
        view->handleMouseScroll(screen.x, screen.y, notchesX, notchesY);
    }
};

TEST_F(ScrollViewWheelTest, ANotchMovesTheListUnderThePointerAsADragWould) {
    wheel(kInside, -1); // towards the user: the content below comes up
    EXPECT_FLOAT_EQ(offsetY(), -360);
    wheel(kInside, 2);
    EXPECT_FLOAT_EQ(offsetY(), -440);
    wheel(Vec2(50, 400), 1); // not over the view
    EXPECT_FLOAT_EQ(offsetY(), -440);
}

TEST_F(ScrollViewWheelTest, TheWheelStopsAtTheEdgeWithoutBounceAndSettlesBackWithIt) {
    scroll->setBounceable(false);
    scroll->setContentOffset(Vec2(0, -790));
    wheel(kInside, 1);
    EXPECT_EQ(offsetY(), -800);

    scroll->setBounceable(true);
    scroll->setContentOffset(Vec2(0, -10));
    wheel(kInside, -1);
    EXPECT_FLOAT_EQ(offsetY(), 30);
    ASSERT_TRUE(scroll->isAutoScrolling());
    wheel(kInside, -1); // out of bounds: damped as a drag
    EXPECT_FLOAT_EQ(offsetY(), 46);
    EXPECT_NE(settle(), -1);
    EXPECT_EQ(offsetY(), 0);
}

TEST_F(ScrollViewWheelTest, OnlyTheFrontMostVisibleViewUnderThePointerScrolls) {
    ScrollView* front = ScrollView::create(Size(300, 400));
    front->setPosition(100, 200);
    front->setDirection(ScrollView::Direction::Vertical);
    front->setContainerSize(Size(300, 1200));
    front->setContentOffset(Vec2(0, -400));
    scene->addChild(front);
    wheel(kInside, -1);
    EXPECT_FLOAT_EQ(front->getContentOffset().y, -360);
    EXPECT_FLOAT_EQ(offsetY(), -400);

    front->setVisible(false);
    wheel(kInside, -1);
    EXPECT_FLOAT_EQ(front->getContentOffset().y, -360);
    EXPECT_FLOAT_EQ(offsetY(), -360);
}

TEST_F(ScrollViewWheelTest, ASidewaysListTurnsWithThePlainWheel) {
    scroll->setDirection(ScrollView::Direction::Horizontal);
    scroll->setContainerSize(Size(1200, 400));
    scroll->setContentOffset(Vec2(-400, 0));
    wheel(kInside, -1);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -440);
    wheel(kInside, 0, -1);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -400);
}

// --- Clipping --------------------------------------------------------------------------------

class ScrollViewClipTest : public list_test::ListTestFixture {};

TEST_F(ScrollViewClipTest, ChildrenShowOnlyInsideTheViewAndAnEnclosingClip) {
    auto renderer = engine::sdl::SdlRenderer::createHeadless(200, 200);
    ASSERT_NE(renderer, nullptr);
    constexpr engine::Color4B kWhite{255, 255, 255, 255};
    constexpr engine::Color4B kBlack{0, 0, 0, 255};
    auto frame = [&](Node* root) {
        renderer->beginFrame(kBlack);
        root->visit(renderer.get(), engine::AffineTransform::identity());
        renderer->endFrame();
        return renderer->readPixels();
    };
    auto at = [](const engine::Image& image, int x, int y) {
        return image.pixelAt(x, image.height - 1 - y);
    };

    Node* root = Node::create();
    // Enclosing clip: scene (0, 0) .. (100, 100).
    auto* clip = engine::ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    root->addChild(clip);
    // The view: scene (50, 50) .. (150, 150), its container painted white all over the screen.
    ScrollView* scroll = ScrollView::create(Size(100, 100));
    scroll->setPosition(50, 50);
    scroll->addChild(engine::ColorLayer::create(kWhite, 400, 400));
    scroll->setContentOffset(Vec2(-100, -100));
    clip->addChild(scroll);

    engine::Image image = frame(root);
    EXPECT_TRUE(test_support::colorNear(at(image, 75, 75), kWhite));   // in both
    EXPECT_TRUE(test_support::colorNear(at(image, 99, 99), kWhite));   // last pixel of both
    EXPECT_TRUE(test_support::colorNear(at(image, 120, 120), kBlack)); // the view only
    EXPECT_TRUE(test_support::colorNear(at(image, 25, 25), kBlack));   // the clip only

    // A view that does not meet the enclosing clip shows nothing of its children.
    scroll->setPosition(120, 120);
    image = frame(root);
    EXPECT_TRUE(test_support::colorNear(at(image, 50, 50), kBlack));
    EXPECT_TRUE(test_support::colorNear(at(image, 130, 130), kBlack));

    // Without clipping, the children show wherever the enclosing clip lets them.
    scroll->setClippingToBounds(false);
    image = frame(root);
    EXPECT_TRUE(test_support::colorNear(at(image, 50, 50), kWhite));
    EXPECT_TRUE(test_support::colorNear(at(image, 130, 130), kBlack));
}

} // namespace
