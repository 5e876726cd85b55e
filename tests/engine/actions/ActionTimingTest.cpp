// When actions end and when the instants among them fire, frame by frame at 1/60 s.

#include "ActionTestFixture.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace engine;

// Checks the exact frames in which composed actions fire their marks and finish, on a stage
// stepped at 1/60 s. Each table row supplies a factory that builds an action around the fixture's
// mark calls; the parameterised test runs it and compares the recorded frames with the row's list.
// Endless repeats have a separate fixture, because the table test also requires that no action is
// left running.
struct TimingCase {
    std::string name;
    // A factory, because the table is built before any stage exists and the marks must record into
    // the fixture of the running test.
    std::function<Action*(std::function<CallFunc*()> mark)> make;
    std::vector<int> expectedFrames; // of every mark, in firing order
    // Must reach past the action's end, or the check for no running actions fails; the minute-long
    // row therefore sets 3610.
    int frames = 120;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class ActionTimingTest : public ActionFixture, public ::testing::TestWithParam<TimingCase> {
protected:
    void SetUp() override { setUpStage(); }
    void TearDown() override { tearDownStage(); }
};

TEST_P(ActionTimingTest, MarksFireOnTheFirstFrameAtOrAfterTheirTime) {
    const TimingCase& c = GetParam();
    node->runAction(c.make([this] { return mark(); }));
    runFrames(c.frames);
    EXPECT_EQ(calls, c.expectedFrames);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A mark due at t seconds is expected in frame t * 60, rounded up: 0.26 s is 15.6 frames, so 16.
// One due at time 0 fires in frame 1, the first step.
const TimingCase kTimingCases[] = {
    {"CallRunAloneActsInTheNextFrame", [](auto mark) { return mark(); }, {1}},
    {"HalfSecondDelayFiresOnFrame30",
     [](auto mark) { return Sequence::create(DelayTime::create(0.5f), mark()); },
     {30}},
    {"DelayBetweenFramesFiresOnTheFrameJustAfter",
     [](auto mark) { return Sequence::create(DelayTime::create(0.26f), mark()); },
     {16}},
    {"OneSecondMoveEndsOnFrame60NotFrame61",
     [](auto mark) { return Sequence::create(MoveTo::create(1, Vec2(60, 0)), mark()); },
     {60}},
    // Single-precision sums of 1/60 fall 0.7 ms short after a minute; the clock must not.
    {"MinuteLongDelayEndsOnFrame3600",
     [](auto mark) { return Sequence::create(DelayTime::create(60), mark()); },
     {3600},
     3610},
    {"TwoTenthsInSequenceEndOnFrame12",
     [](auto mark) {
         return Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.1f), mark());
     },
     {12}},
    // 0.27 s is 16.2 frames: the second mark is due at 32.4 frames, not at 17 + 17.
    {"LeftoverTimeCarriesIntoTheNextAction",
     [](auto mark) {
         return Sequence::create(DelayTime::create(0.27f), mark(), DelayTime::create(0.27f),
                                 mark());
     },
     {17, 33}},
    {"InstantsRunInTheFrameTheirTimeFallsIn",
     [](auto mark) { return Sequence::create(mark(), DelayTime::create(0.1f), mark(), mark()); },
     {1, 6, 6}},
    {"SpawnEndsWithItsLongestAction",
     [](auto mark) {
         return Sequence::create(Spawn::create(Sequence::create(DelayTime::create(0.1f), mark()),
                                               DelayTime::create(0.3f)),
                                 mark());
     },
     {6, 18}},
    {"RepeatCarriesLeftoverTimeIntoItsNextRound",
     [](auto mark) {
         // Rounds end at 16.2, 32.4 and 48.6 frames; the closing mark follows the third round
         // within frame 49.
         return Sequence::create(
             Repeat::create(Sequence::create(DelayTime::create(0.27f), mark()), 3), mark());
     },
     {17, 33, 49, 49}},
    {"RepeatedInstantFiresEveryRoundInOneFrame",
     [](auto mark) { return Sequence::create(DelayTime::create(0.1f), Repeat::create(mark(), 3)); },
     {6, 6, 6}},
    {"EasedMoveEndsWhenItsDurationDoes",
     [](auto mark) {
         return Sequence::create(EaseInOut::create(MoveTo::create(0.27f, Vec2(5, 5)), 2), mark());
     },
     {17}},
    {"ZeroDurationMoveActsLikeAnInstant",
     [](auto mark) {
         return Sequence::create(DelayTime::create(0.1f), MoveTo::create(0, Vec2(1, 1)), mark());
     },
     {6}},
};

// Row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ActionTimingTest, ::testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return info.param.name; });

class RepeatForeverTimingTest : public ActionFixture, public ::testing::Test {
protected:
    void SetUp() override { setUpStage(); }
    void TearDown() override { tearDownStage(); }
};

TEST_F(RepeatForeverTimingTest, RoundsCarryLeftoverTimeAndNeverDrift) {
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.27f), mark())));
    runFrames(1620); // 27 s: exactly 100 rounds of 16.2 frames
    ASSERT_EQ(calls.size(), 100u);
    EXPECT_EQ((std::vector<int>(calls.begin(), calls.begin() + 3)), (std::vector<int>{17, 33, 49}));
    // If each round started afresh on a frame boundary it would take 17 frames, and only 95 rounds
    // would fit.
    EXPECT_EQ(calls.back(), 1620);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(RepeatForeverTimingTest, CheckAtOnceThenEveryTenthOfASecond) {
    node->runAction(RepeatForever::create(Sequence::create(mark(), DelayTime::create(0.1f))));
    runFrames(60);
    // Round k starts at 6k frames, counting from 0, so frame 60 ends the tenth round and also
    // fires the eleventh mark.
    EXPECT_EQ(calls, (std::vector<int>{1, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60}));
}

} // namespace
