// What each action does to its node: end states, curves, values, and refused arguments.

#include "ActionTestFixture.h"
#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace engine;

// One row of the end-state table. The action comes from a function instead of being stored, so it
// is created inside the running test, after the stage is set up and prepare has run, and not while
// the static table is built. prepare may be null when the fixture's fresh node will do.
struct EndStateCase {
    std::string name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    // Counted at sixty frames a second and rounded up to a whole frame: 0.1 s is 6 frames, 0.13 s
    // is 7.8 and so ends on frame 8, 0.27 s is 16.2 and ends on 17. Change it together with the
    // duration in the same row.
    int frames = 0; // the frame on which the action ends
    std::function<void(const Node*)> expectEnd;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const EndStateCase& c, std::ostream* os) {
    *os << c.name;
}

// ActionFixture is not itself a GoogleTest fixture, so SetUp and TearDown forward to it. That lets
// the same stage serve parameterized and plain tests alike.
class ActionEndStateTest : public ActionFixture, public ::testing::TestWithParam<EndStateCase> {
protected:
    void SetUp() override { setUpStage(); }
    void TearDown() override { tearDownStage(); }
};

// Pins the end from both sides: after frames - 1 steps the action must still be running, and one
// more step must finish it. The end state is looked at only after that last step, so a value
// reached late fails here too.
TEST_P(ActionEndStateTest, ReachesItsEndStateExactlyOnItsLastFrame) {
    const EndStateCase& c = GetParam();
    // An empty std::function would throw when called, hence the check.
    if (c.prepare) {
        c.prepare(node);
    }
    node->runAction(c.make());
    runFrames(c.frames - 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "ended early";
    runFrames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "did not end on frame " << c.frames;
    c.expectEnd(node);
}

// Three points make two segments of equal share, so the middle point belongs to progress 0.5 and
// the middle of the first segment to 0.25. The spline tests further down rely on both.
const std::vector<Vec2> kFlightPath{Vec2(0, 0), Vec2(100, 200), Vec2(200, 0)};

// Results are compared exactly where the action should land on its target itself. Cases that
// multiply or accumulate floats on the way use a tolerant comparison instead.
const EndStateCase kEndStateCases[] = {
    {"MoveTo", nullptr, [] { return MoveTo::create(0.27f, Vec2(100, 50)); }, 17,
     [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 50)); }},
    {"MoveBy", [](Node* n) { n->setPosition(3, 4); },
     [] { return MoveBy::create(0.1f, Vec2(10, -5)); }, 6,
     [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(13, -1)); }},
    {"ScaleToXAndY", nullptr, [] { return ScaleTo::create(0.1f, 0, 1.04f); }, 6,
     [](const Node* n) {
         // Zero is a valid target scale, and X and Y are given different targets so that mixing up
         // the axes would show.
         EXPECT_EQ(n->getScaleX(), 0);
         EXPECT_EQ(n->getScaleY(), 1.04f);
     }},
    {"ScaleByMultipliesTheStartScale", [](Node* n) { n->setScale(2); },
     [] { return ScaleBy::create(0.1f, 1, 0.2f); }, 6,
     [](const Node* n) {
         // The factors apply to the start scale of 2: X gives 2 * 1 = 2 and Y gives 2 * 0.2 = 0.4,
         // where an absolute scale would end on 1 and 0.2.
         EXPECT_EQ(n->getScaleX(), 2);
         EXPECT_FLOAT_EQ(n->getScaleY(), 0.4f);
     }},
    {"ScaleToUniform", nullptr, [] { return ScaleTo::create(0.5f, 3); }, 30,
     [](const Node* n) { EXPECT_EQ(n->getScale(), 3); }},
    {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(2.2f, 360); },
     132, [](const Node* n) { EXPECT_EQ(n->getRotation(), 370); }},
    {"RotateTo", nullptr, [] { return RotateTo::create(0.5f, 270); }, 30,
     [](const Node* n) { EXPECT_EQ(n->getRotation(), 270); }},
    {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.13f); }, 8,
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
    {"FadeOut", nullptr, [] { return FadeOut::create(0.13f); }, 8,
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
    {"FadeTo", nullptr, [] { return FadeTo::create(0.13f, 200); }, 8,
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 200); }},
    {"SpawnOfFadeAndMove", [](Node* n) { n->setPosition(0, 8); },
     [] { return Spawn::create(FadeTo::create(0.13f, 0), MoveTo::create(0.13f, Vec2(0, 0))); }, 8,
     [](const Node* n) {
         // Both children last 8 frames and run side by side. Run one after the other they would
         // need 16, and the frame check would fail.
         EXPECT_EQ(n->getOpacity(), 0);
         EXPECT_EQ(n->getPosition(), Vec2(0, 0));
     }},
    {"RepeatOfARelativeMoveGoesOnFromEachRoundsEnd", nullptr,
     [] { return Repeat::create(MoveBy::create(0.1f, Vec2(10, 0)), 3); }, 18,
     [](const Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 30); }},
    {"SequenceFollowedByItsReverseEndsWhereItStarted", [](Node* n) { n->setPosition(5, 5); },
     [] {
         // Four children of 6 frames each take 24 frames, and the reverse takes as many again,
         // which gives the 48 in this row.
         auto* there = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), ScaleBy::create(0.1f, 2),
                                        RotateBy::create(0.1f, 90), FadeOut::create(0.1f));
         // The same sequence serves as the first half and as the source of the second, so
         // reversing it must not disturb the original.
         return Sequence::create(there, there->reverse());
     },
     48,
     [](const Node* n) {
         // The way back undoes each step: the position returns by -10, the scale goes from 2 to 1,
         // the rotation from 90 to 0 and the opacity from 0 to 255. The first three go through
         // float sums or products, so they are compared with a tolerance.
         EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(5, 5), 1e-4f));
         EXPECT_FLOAT_EQ(n->getScale(), 1);
         EXPECT_FLOAT_EQ(n->getRotation(), 0);
         EXPECT_EQ(n->getOpacity(), 255);
     }},
    {"CloneRunsLikeTheOriginal", nullptr,
     [] {
         // Only the clone is run, so both child actions with their durations and targets must have
         // been carried over. The two children of 6 frames make the 12 of this row.
         auto* original =
             Sequence::create(MoveTo::create(0.1f, Vec2(7, 7)), FadeTo::create(0.1f, 9));
         return original->clone();
     },
     12,
     [](const Node* n) {
         EXPECT_EQ(n->getPosition(), Vec2(7, 7));
         EXPECT_EQ(n->getOpacity(), 9);
     }},
    {"SineEasedSplineLandsOnItsLastPoint", nullptr,
     [] { return EaseSineIn::create(CardinalSplineTo::create(0.9f, kFlightPath, 0.5f)); }, 54,
     [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(200, 0)); }},
};

// The case name becomes part of the test's name, so it has to be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ActionEndStateTest, ::testing::ValuesIn(kEndStateCases),
                         [](const auto& info) { return info.param.name; });

// The same stage for the tests that are not driven by a table.
class ActionsTest : public ActionFixture, public ::testing::Test {
protected:
    void SetUp() override { setUpStage(); }
    void TearDown() override { tearDownStage(); }
};

TEST_F(ActionsTest, ValueActionHandsALinearValuePerFrameAndEndsOnItsTarget) {
    std::vector<float> values;
    // The callback records each value it is handed, so the size of the vector also tells how many
    // frames the action was active.
    node->runAction(ActionFloat::create(0.3f, 0.8f, 0, [&](float v) { values.push_back(v); }));
    runFrames(30);
    // 0.3 s is 18 frames, yet 30 were run: the callback must not be called again after the end.
    // This is an ASSERT because back() below needs a filled vector.
    ASSERT_EQ(values.size(), 18u);
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
        // Entry k belongs to frame k + 1, as the first step already moves the value: frame 1 gives
        // 0.8 * 17 / 18, about 0.756. The loop leaves out the last entry, which must equal the
        // target exactly.
        EXPECT_NEAR(values[k], 0.8f * (1 - (k + 1) / 18.0f), 1e-5) << "frame " << k + 1;
    }
    EXPECT_EQ(values.back(), 0);
}

TEST_F(ActionsTest, MoveIsLinearOnItsWay) {
    node->runAction(MoveTo::create(1, Vec2(60, -30)));
    runFrames(15);
    // 15 of 60 frames is a quarter of the way: 60 / 4 = 15 and -30 / 4 = -7.5.
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(15, -7.5f), 1e-3f));
    runFrames(15);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(30, -15), 1e-3f));
}

// Two relative moves on one node each add their own steps: while both run the node carries the
// sum of their progress, and once both are done it stands exactly on start + d1 + d2.
TEST_F(ActionsTest, OverlappingRelativeMovesAddUp) {
    node->setPosition(100, 100);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    runFrames(30);
    node->runAction(MoveBy::create(1, Vec2(0, -30)));
    runFrames(30);
    // The first is done (60), the second half way (-15).
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(160, 85), 1e-3f));
    runFrames(30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Compared exactly, unlike the halfway check: rounding in the single steps must not be left
    // over in the sum.
    EXPECT_EQ(node->getPosition(), Vec2(160, 70));
}

// A node slid up and back down before the first slide is over, again and again, comes back to
// exactly where it began (whatever the two moves' lengths); a change made by other means during a
// move is kept.
TEST_F(ActionsTest, RelativeMovesStartedMidwayLeaveNoDrift) {
    // Each framesBetween is shorter than the moves it separates, so slides overlap. In the first
    // row both moves last 8 frames (0.13 s) and a new one starts every 3, so up to three run at
    // once.
    const struct {
        Vec2 start;
        float upSeconds;
        float downSeconds;
        int framesBetween;
    } cases[] = {
        {Vec2(0, -8), 0.13f, 0.13f, 3},       {Vec2(0, 0), 0.13f, 0.091f, 2},
        {Vec2(0, -8), 0.13f, 0.091f, 1},      {Vec2(0, 33), 0.27f, 0.189f, 2},
        {Vec2(12.5f, 96.1f), 0.4f, 0.13f, 5}, {Vec2(360, 1234.7f), 0.13f, 0.13f, 7},
    };
    for (const auto& c : cases) {
        node->setPosition(c.start);
        // Ten rounds let a small error per slide add up to something the exact comparison below
        // would catch.
        for (int round = 0; round < 10; ++round) {
            node->runAction(MoveBy::create(c.upSeconds, Vec2(0, 8)));
            runFrames(c.framesBetween);
            node->runAction(MoveBy::create(c.downSeconds, Vec2(0, -8)));
            runFrames(c.framesBetween);
        }
        // The longest move, 0.4 s, takes 24 frames, so 30 more are enough for all the slides still
        // running to finish.
        runFrames(30);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(node->getPositionY(), c.start.y)
            << "from " << c.start.y << ", " << c.upSeconds << " s up, " << c.downSeconds
            << " s down, every " << c.framesBetween << " frames";
    }

    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1, Vec2(40, 0)));
    runFrames(30);
    // Set halfway through a move that only concerns X. The move must add its remaining steps to
    // the current position; writing start plus progress would put Y back to 0.
    node->setPositionY(50);
    runFrames(30);
    EXPECT_EQ(node->getPosition(), Vec2(40, 50));
}

// One sample of an easing curve: wrap puts the ease around an inner action, t is the linear
// progress given to it and expected is the progress the inner action should receive.
struct EaseCase {
    std::string name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float t;
    float expected;
};

void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << c.name;
}

// The stage supplies the node that startWithTarget needs; no frames are run in these tests.
class EaseCurveTest : public ActionFixture, public ::testing::TestWithParam<EaseCase> {
protected:
    void SetUp() override { setUpStage(); }
    void TearDown() override { tearDownStage(); }
};

// The eased progress as seen by the inner action, read through a value action from 0 to 1.
TEST_P(EaseCurveTest, MapsProgress) {
    const EaseCase& c = GetParam();
    // Lies outside the 0 to 1 range of the value action, so a callback that is never called cannot
    // pass for a result.
    float seen = -1;
    ActionInterval* eased = c.wrap(ActionFloat::create(1, 0, 1, [&](float v) { seen = v; }));
    ASSERT_NE(eased, nullptr);
    // Started and updated by hand instead of through the node, so the curve gets exactly c.t and
    // not the nearest frame's progress.
    eased->startWithTarget(node);
    eased->update(c.t);
    EXPECT_NEAR(seen, c.expected, 1e-6) << "t = " << c.t;
    // Whatever the curve does in between, its ends must be exact. An inner action would otherwise
    // start with a jump or miss its target.
    eased->update(0);
    EXPECT_EQ(seen, 0);
    eased->update(1);
    EXPECT_EQ(seen, 1);
}

// The table wants functions of one argument, so the rate is fixed here.
ActionInterval* inOut2(ActionInterval* a) {
    return EaseInOut::create(a, 2);
}
ActionInterval* inOut3(ActionInterval* a) {
    return EaseInOut::create(a, 3);
}
ActionInterval* sineIn(ActionInterval* a) {
    return EaseSineIn::create(a);
}
ActionInterval* sineOut(ActionInterval* a) {
    return EaseSineOut::create(a);
}
ActionInterval* sineInOut(ActionInterval* a) {
    return EaseSineInOut::create(a);
}

// The expected values follow the usual formulas. In-out with rate 2 at 0.25 is 0.5 * (2 * 0.25)^2
// = 0.125; with rate 3 at 0.75 it is 1 - 0.5 * (2 - 1.5)^3 = 0.9375. Sine in at 0.5 is 1 -
// cos(45°) = 0.2929, and sine in-out at 0.25 is half of that.
const EaseCase kEaseCases[] = {
    {"InOutRate2Midpoint", inOut2, 0.5f, 0.5f},
    {"InOutRate2FirstQuarter", inOut2, 0.25f, 0.125f},
    {"InOutRate3LastQuarter", inOut3, 0.75f, 0.9375f},
    {"SineInMidpoint", sineIn, 0.5f, 0.29289322f},
    {"SineOutMidpoint", sineOut, 0.5f, 0.70710678f},
    {"SineInOutMidpoint", sineInOut, 0.5f, 0.5f},
    {"SineInOutFirstQuarter", sineInOut, 0.25f, 0.14644661f},
};

INSTANTIATE_TEST_SUITE_P(Cases, EaseCurveTest, ::testing::ValuesIn(kEaseCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ActionsTest, CardinalSplinePassesThroughEveryPoint) {
    node->runAction(CardinalSplineTo::create(0.9f, kFlightPath, 0.5f));
    runFrames(27); // halfway: the middle point
    EXPECT_TRUE(node->getPosition().fuzzyEquals(kFlightPath[1], 1e-3f));
    runFrames(27);
    EXPECT_EQ(node->getPosition(), kFlightPath[2]);

    // Four points make three segments, so the inner points belong to progress 1/3 and 2/3. Neither
    // fraction is exact in a float, hence the tolerance there, while both ends are compared
    // exactly.
    const std::vector<Vec2> four{Vec2(0, 0), Vec2(30, 90), Vec2(-40, 10), Vec2(5, 5)};
    auto* path = CardinalSplineTo::create(1, four, 0);
    EXPECT_EQ(path->pointAt(0), four[0]);
    EXPECT_TRUE(path->pointAt(1.0f / 3).fuzzyEquals(four[1], 1e-3f));
    EXPECT_TRUE(path->pointAt(2.0f / 3).fuzzyEquals(four[2], 1e-3f));
    EXPECT_EQ(path->pointAt(1), four[3]);
}

TEST_F(ActionsTest, CardinalSplineTensionShapesTheCurveBetweenPoints) {
    // Halfway along the first segment of (0,0) (100,200) (200,0): with tension 1 the tangents
    // vanish and the point is the chord's midpoint; with 0.5 the curve bulges by a quarter of
    // the Catmull-Rom tangents' difference there: (50, 100) + 0.25 * 0.125 * (-100, 200).
    EXPECT_TRUE(CardinalSplineTo::create(1, kFlightPath, 1)
                    ->pointAt(0.25f)
                    .fuzzyEquals(Vec2(50, 100), 1e-4f));
    // Worked out, 0.25 * 0.125 is 0.03125, which shifts the midpoint by (-3.125, 6.25).
    EXPECT_TRUE(CardinalSplineTo::create(1, kFlightPath, 0.5f)
                    ->pointAt(0.25f)
                    .fuzzyEquals(Vec2(46.875f, 106.25f), 1e-4f));
}

TEST_F(ActionsTest, AbsoluteActionsHaveNoReverseAndNeitherDoTheirSequences) {
    EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
    // The move could be reversed alone, but one child without a reverse leaves the whole sequence
    // without one.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2(1, 1)), FadeTo::create(1, 3))->reverse(),
              nullptr);
    // A scale by 0 cannot be undone, as its reverse would need the factor 1 / 0.
    EXPECT_EQ(ScaleBy::create(1, 0, 1)->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(1)->reverse()), nullptr);
}

TEST_F(ActionsTest, BadArgumentsGiveNullAndOneWarning) {
    test_support::LogCapture log;

    // Each name is both the label of the case and the prefix its warning must carry.
    const std::pair<const char*, std::function<Action*()>> cases[] = {
        {"DelayTime", [] { return DelayTime::create(-1); }},
        {"MoveTo", [] { return MoveTo::create(std::nanf(""), Vec2()); }},
        {"FadeIn", [] { return FadeIn::create(INFINITY); }},
        {"Sequence", [] { return Sequence::create(std::vector<FiniteTimeAction*>{}); }},
        {"Sequence", [] { return Sequence::create(DelayTime::create(1), nullptr); }},
        {"Spawn", [] { return Spawn::create(static_cast<FiniteTimeAction*>(nullptr)); }},
        {"Repeat", [] { return Repeat::create(nullptr, 2); }},
        {"Repeat", [] { return Repeat::create(DelayTime::create(1), 0); }},
        {"RepeatForever", [] { return RepeatForever::create(DelayTime::create(0)); }},
        {"EaseInOut", [] { return EaseInOut::create(DelayTime::create(1), 0); }},
        {"EaseSineIn", [] { return EaseSineIn::create(nullptr); }},
        {"CardinalSplineTo", [] { return CardinalSplineTo::create(1, {}, 0.5f); }},
    };
    for (const auto& [name, make] : cases) {
        // The capture spans the whole loop, so it is emptied first to count only this case's
        // lines.
        log.clear();
        EXPECT_EQ(make(), nullptr) << name;
        const std::vector<test_support::LogCapture::Line> lines = log.lines();
        // Fatal on failure, since lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0].priority, LogPriority::Warn);
        EXPECT_EQ(lines[0].tag, kEngineLogTag);
        // rfind with start position 0 can only match at the very beginning, so this is a
        // starts-with test. The colon keeps "Repeat" from matching a warning of RepeatForever.
        EXPECT_EQ(lines[0].text.rfind(std::string(name) + ": ", 0), 0u) << lines[0].text;
    }
}

} // namespace
