/*
 * Checks how a view turns screen pixels, counted from the top left, into scene units, counted from
 * the bottom left, and how finger reports from the host become touch events. The first tests build
 * views without a director, give them a frame and a design, and compare scale, visible rectangle
 * and safe area with tables of cases. The touch tests use the shared fixture with its director and
 * scene: fingers go into the view, the dispatcher hands them to a listener, and what it noted is
 * compared. There the order of calls matters, since a touch's number is freed and reused.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "tests/engine/events/TouchTestFixture.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace engine::testing {
namespace {

// An absolute tolerance. Expected values are written to four decimals, so 1080 / 1.4625 =
// 738.46154 stands in the table as 738.4615, well inside it.
constexpr float kTolerance = 1e-3f;

// Views made without a director: the pool that holds them until a frame ends is drained here.
class GLViewTest : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePool::getInstance().clear(); }
};

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

// A rectangle is compared by origin and size, so a wrong right or upper edge shows up as a wrong
// width or height.
void expectNear(const Rect& actual, const Rect& expected) {
    expectNear(actual.origin, expected.origin);
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance);
}

// FIXED_HEIGHT keeps the design's height and derives the width from the frame; FIXED_WIDTH does
// the reverse. For a frame of 1080 x 2340 and a design of 900 x 1600 the scale is 2340 / 1600 =
// 1.4625 and the width becomes 1080 / 1.4625 = 738.46. SHOW_ALL takes the smaller of the two axis
// scales, NO_BORDER the larger, and EXACT_FIT uses both.
TEST_F(GLViewTest, PolicyFitsTheDesignIntoTheFrameAndScreenPointsMapIntoIt) {
    // The visible rectangle is the part of the design that the frame shows; the effective design
    // is its size after the policy was applied. They differ under NO_BORDER, where the design
    // stays 500 units wide while 250 are visible.
    struct Case {
        const char* name;
        Size frame;
        Size design; // (0, 0): none set
        ResolutionPolicy policy;
        Vec2 scale;
        Rect visible;
        Size effectiveDesign;
        Vec2 screenPoint; // pixels, origin top-left
        Vec2 scenePoint;
    };
    // A screen point loses the picture's offset, is divided by the scale and has its y flipped: in
    // the first case (108, 192) gives x = 108 / 1.2 = 90 and y = 1600 - 192 / 1.2 = 1440. Under
    // SHOW_ALL the design fills 1000 x 500 pixels, so a bar of 250 lies above it and (0, 250) is
    // the picture's top-left corner. Under NO_BORDER the scale of 4 shows 1000 / 4 = 250 units,
    // which crops (500 - 250) / 2 = 125 on each side.
    const Case cases[] = {
        {"fixed height, large phone",
         {1080, 1920},
         {900, 1600},
         ResolutionPolicy::FIXED_HEIGHT,
         {1.2f, 1.2f},
         {0, 0, 900, 1600},
         {900, 1600},
         {108, 192},
         {90, 1440}},
        {"fixed height, narrow frame re-derives the width",
         {480, 800},
         {720, 800},
         ResolutionPolicy::FIXED_HEIGHT,
         {1, 1},
         {0, 0, 480, 800},
         {480, 800},
         {0, 800},
         {0, 0}},
        {"fixed height, tall phone",
         {1080, 2340},
         {900, 1600},
         ResolutionPolicy::FIXED_HEIGHT,
         {1.4625f, 1.4625f},
         {0, 0, 738.4615f, 1600},
         {738.4615f, 1600},
         {1080, 0},
         {738.4615f, 1600}},
        {"fixed width",
         {1000, 2000},
         {500, 800},
         ResolutionPolicy::FIXED_WIDTH,
         {2, 2},
         {0, 0, 500, 1000},
         {500, 1000},
         {250, 1000},
         {125, 500}},
        {"show all leaves bars above and below",
         {1000, 1000},
         {500, 250},
         ResolutionPolicy::SHOW_ALL,
         {2, 2},
         {0, 0, 500, 250},
         {500, 250},
         {0, 250},
         {0, 250}},
        {"exact fit stretches each axis",
         {1000, 500},
         {500, 500},
         ResolutionPolicy::EXACT_FIT,
         {2, 1},
         {0, 0, 500, 500},
         {500, 500},
         {1000, 0},
         {500, 500}},
        {"no border crops the sides, centred",
         {1000, 1000},
         {500, 250},
         ResolutionPolicy::NO_BORDER,
         {4, 4},
         {125, 0, 250, 250},
         {500, 250},
         {0, 1000},
         {125, 0}},
        {"no design resolution: one unit per pixel",
         {640, 480},
         {0, 0},
         ResolutionPolicy::UNKNOWN,
         {1, 1},
         {0, 0, 640, 480},
         {640, 480},
         {40, 80},
         {40, 400}},
    };
    for (const Case& c : cases) {
        // Both orders must end in the same state, so the view has to refit the design when the
        // frame arrives after it.
        for (bool frameFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (frameFirst ? ", frame set first" : ""));
            RefPtr<GLView> view(GLView::create("test"));
            // A design width of 0 leaves the call out, and the view keeps its initial UNKNOWN
            // policy.
            auto setDesign = [&] {
                if (c.design.width > 0) {
                    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
                }
            };
            if (!frameFirst) {
                setDesign();
            }
            view->setFrameSize(c.frame.width, c.frame.height);
            if (frameFirst) {
                setDesign();
            }
            EXPECT_EQ(view->getResolutionPolicy(), c.policy);
            EXPECT_NEAR(view->getScaleX(), c.scale.x, kTolerance);
            EXPECT_NEAR(view->getScaleY(), c.scale.y, kTolerance);
            expectNear(view->getVisibleRect(), c.visible);
            EXPECT_NEAR(view->getDesignResolutionSize().width, c.effectiveDesign.width, kTolerance);
            EXPECT_NEAR(view->getDesignResolutionSize().height, c.effectiveDesign.height,
                        kTolerance);
            expectNear(view->convertToScene(c.screenPoint), c.scenePoint);
        }
    }
}

// Insets are measured from the frame's edges, not the picture's. An inset counts by the part that
// reaches past a bar, divided by the scale.
TEST_F(GLViewTest, SafeAreaIsTheVisibleRectangleLessTheInsetsInSceneUnits) {
    struct Case {
        const char* name;
        Size frame;
        Size design;
        ResolutionPolicy policy;
        float top, bottom, left, right; // frame pixels
        Rect expected;
    };
    // In the cut-out case 60 pixels at the bottom are 60 / 1.2 = 50 units, 120 at the top are 100
    // and 24 on the right are 20, leaving 880 x 1450 from y = 50. Under SHOW_ALL the bar absorbs
    // 250 of the 300 pixels on top, and the other 50 cost 50 / 2 = 25 units. Two insets of 1000
    // overlap in a frame of 1920: the height stops at 0 instead of going negative, and the width
    // becomes 0 with it.
    const Case cases[] = {
        {"no insets",
         {1080, 1920},
         {900, 1600},
         ResolutionPolicy::FIXED_HEIGHT,
         0,
         0,
         0,
         0,
         {0, 0, 900, 1600}},
        {"cut-outs on three sides",
         {1080, 1920},
         {900, 1600},
         ResolutionPolicy::FIXED_HEIGHT,
         120,
         60,
         0,
         24,
         {0, 50, 880, 1450}},
        {"bars already outside the picture",
         {1000, 1000},
         {500, 250},
         ResolutionPolicy::SHOW_ALL,
         100,
         100,
         0,
         0,
         {0, 0, 500, 250}},
        {"an inset reaching into the picture",
         {1000, 1000},
         {500, 250},
         ResolutionPolicy::SHOW_ALL,
         300,
         0,
         0,
         0,
         {0, 0, 500, 225}},
        {"insets that overlap leave nothing",
         {1080, 1920},
         {900, 1600},
         ResolutionPolicy::FIXED_HEIGHT,
         1000,
         1000,
         0,
         0,
         {0, 833.3333f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<GLView> view(GLView::create("test"));
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        view->setSafeAreaInsets(c.top, c.bottom, c.left, c.right);
        expectNear(view->getSafeAreaRect(), c.expected);
    }
}

TEST_F(GLViewTest, UnusableSettingsAreRefusedWithOneWarningAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(GLView&)> apply;
    };
    // The insets case passes two bad values in one call and still expects one line: warnings count
    // per call, not per value.
    const Case cases[] = {
        {"negative frame", [](GLView& v) { v.setFrameSize(-1, 100); }},
        {"frame not a number", [nan](GLView& v) { v.setFrameSize(nan, 100); }},
        {"infinite frame",
         [](GLView& v) { v.setFrameSize(100, std::numeric_limits<float>::infinity()); }},
        {"zero design height",
         [](GLView& v) { v.setDesignResolutionSize(720, 0, ResolutionPolicy::FIXED_HEIGHT); }},
        {"design not a number",
         [nan](GLView& v) { v.setDesignResolutionSize(nan, 800, ResolutionPolicy::SHOW_ALL); }},
        {"zero DPI", [](GLView& v) { v.setDPI(0); }},
        {"negative DPI", [](GLView& v) { v.setDPI(-3); }},
        {"insets negative or not a number",
         [nan](GLView& v) { v.setSafeAreaInsets(-5, nan, 0, 0); }},
    };
    test_support::LogCapture log(LogPriority::Warn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<GLView> view(GLView::create("test"));
        view->setFrameSize(1080, 1920);
        view->setDesignResolutionSize(900, 1600, ResolutionPolicy::FIXED_HEIGHT);
        // Drops anything the setup logged, so the single line counted below belongs to the refused
        // call.
        log.clear();
        c.apply(*view);
        const std::vector<test_support::LogCapture::Line> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].tag, kEngineLogTag);
        EXPECT_EQ(lines[0].text.rfind("GLView: ", 0), 0u) << lines[0].text;
        EXPECT_EQ(view->getFrameSize(), Size(1080, 1920));
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::FIXED_HEIGHT);
        EXPECT_FLOAT_EQ(view->getScaleY(), 1.2f);
        expectNear(view->getVisibleRect(), {0, 0, 900, 1600});
        expectNear(view->getSafeAreaRect(), {0, 0, 900, 1600});
        // 160 is the DPI of a view that was not given one, so the refused 0 and -3 must leave it.
        EXPECT_EQ(view->getDPI(), 160.0f);
    }

    // A usable DPI is taken, which shows that the refusals above depend on the value.
    RefPtr<GLView> view(GLView::create("test"));
    view->setDPI(480);
    EXPECT_EQ(view->getDPI(), 480.0f);
}

using GLViewTouchTest = TouchTestFixture;

// Scene locations have y going up, the InView ones are pixels with y going down. The finger starts
// at pixel (540, 960), which is (540 / 1.2, (1920 - 960) / 1.2) = (450, 800), and moves to (600,
// 900), which is (500, 850): a delta of (50, 50), although the pixel y fell.
TEST_F(GLViewTouchTest, TouchCarriesStartPreviousAndCurrentLocationsInSceneUnitsAndPixels) {
    useView(1080, 1920, 900, 1600); // scale 1.2
    struct Seen {
        Vec2 location, previous, start, delta, inView, previousInView, startInView;
    };
    std::vector<Seen> seen;
    // Reads the values during the callback, so each entry keeps what the touch reported at that
    // moment.
    auto record = [&seen](Touch* t) {
        seen.push_back({t->getLocation(), t->getPreviousLocation(), t->getStartLocation(),
                        t->getDelta(), t->getLocationInView(), t->getPreviousLocationInView(),
                        t->getStartLocationInView()});
    };
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        record(t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { record(t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { record(t); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, scene);

    begin(540, 960);
    move(600, 900);
    end(660, 840);
    // Fatal on a wrong count, because the loop below indexes the expected values by the size of
    // what was seen.
    ASSERT_EQ(seen.size(), 3u);
    const Seen expected[] = {
        {{450, 800}, {450, 800}, {450, 800}, {0, 0}, {540, 960}, {540, 960}, {540, 960}},
        {{500, 850}, {450, 800}, {450, 800}, {50, 50}, {600, 900}, {540, 960}, {540, 960}},
        {{550, 900}, {500, 850}, {450, 800}, {50, 50}, {660, 840}, {600, 900}, {540, 960}},
    };
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(seen[i].location, expected[i].location);
        expectNear(seen[i].previous, expected[i].previous);
        expectNear(seen[i].start, expected[i].start);
        expectNear(seen[i].delta, expected[i].delta);
        expectNear(seen[i].inView, expected[i].inView);
        expectNear(seen[i].previousInView, expected[i].previousInView);
        expectNear(seen[i].startInView, expected[i].startInView);
    }
}

// Host IDs can be large and scattered, so a touch carries a small number of its own and gives it
// back when it ends. Here 101 gets 0 and 202 gets 1; once 101 has lifted, 303 takes over 0.
TEST_F(GLViewTouchTest, FingersAreTrackedByHostIdAndAStaleOneIsCancelledBeforeItsIdIsReused) {
    auto* listener = EventListenerTouchOneByOne::create();
    auto note = [this](const char* what, Touch* t) {
        log.push_back(std::string(what) + "#" + std::to_string(t->getID()));
    };
    listener->onTouchBegan = [note](Touch* t, Event*) {
        note("began", t);
        return true;
    };
    listener->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
    listener->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
    listener->onTouchCancelled = [note](Touch* t, Event*) { note("cancelled", t); };
    dispatcher().addEventListenerWithFixedPriority(listener, -1);

    begin(10, 10, 101);
    begin(20, 20, 202);
    end(10, 10, 101);
    begin(30, 30, 303); // takes the freed number
    move(40, 40, 999);  // never went down
    EXPECT_EQ(heard(), "began#0 began#1 ended#0 began#0");

    // Finger 202 still holds number 1, so its old touch is cancelled first; the listener can
    // finish with it before the same number begins again.
    begin(50, 50, 202); // its end was lost
    EXPECT_EQ(heard(), "cancelled#1 began#1");

    // One report can carry several fingers. Each is looked up by its host ID, so 303 arrives as
    // number 0 and 202 as number 1. The repeated end matches no tracked finger and is not heard.
    const intptr_t ids[] = {303, 202};
    const float xs[] = {60, 70};
    const float ys[] = {60, 70};
    view->handleTouchesMove(2, ids, xs, ys);
    view->handleTouchesEnd(2, ids, xs, ys);
    view->handleTouchesEnd(2, ids, xs, ys); // already lifted
    EXPECT_EQ(heard(), "moved#0 moved#1 ended#0 ended#1");
}

TEST_F(GLViewTouchTest, FingersBeyondTheLimitAreIgnoredWithAWarning) {
    int began = 0;
    int ended = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // Counts the call and claims the touch in one expression: after the increment the count is
    // above 0, so the result is true. The claim is what brings the end to this listener.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    listener->onTouchEnded = [&](Touch*, Event*) { ++ended; };
    dispatcher().addEventListenerWithFixedPriority(listener, 1);
    test_support::LogCapture warnings(LogPriority::Warn);

    std::vector<intptr_t> ids;
    std::vector<float> xs;
    // The <= makes one finger more than the limit.
    for (std::size_t i = 0; i <= GLView::kMaxTouches; ++i) {
        ids.push_back(static_cast<intptr_t>(1000 + i));
        xs.push_back(static_cast<float>(i));
    }
    const int count = static_cast<int>(ids.size());
    view->handleTouchesBegin(count, ids.data(), xs.data(), xs.data());
    // The extra finger was not tracked, so its end adds neither a callback nor a second warning.
    view->handleTouchesEnd(count, ids.data(), xs.data(), xs.data());

    EXPECT_EQ(began, static_cast<int>(GLView::kMaxTouches));
    EXPECT_EQ(ended, static_cast<int>(GLView::kMaxTouches));
    EXPECT_EQ(warnings.size(), 1u) << warnings.all();
}

} // namespace
} // namespace engine::testing
