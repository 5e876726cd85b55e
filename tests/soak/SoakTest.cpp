// The soak run itself: its games spread over a few CTest entries (slices) that run side by side,
// and the proof that a fault planted in a run is reported with the seed and step that replay it.
#include "../game/TableFixture.h"
#include "../store/ScratchStore.h"
#include "SoakRun.h"
#include "app/AppMain.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "firebase/admob.h"
#include "firebase/testing.h"
#include "tests/support/TestNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace soak {

Figures& totals() {
    static Figures run;
    return run;
}

namespace {

using testing::HasSubstr;

class SoakTest : public table_testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // No interstitial ever loads: an ad's timing comes from the stand-in's thread, and the
        // games must be the same on every run.
        firebase::testing::configure(
            firebase::testing::Step::LoadAd,
            firebase::testing::Plan::fail(firebase::admob::kAdMobErrorInternalError,
                                          firebase::testing::Delivery::Inline));
    }

    static std::string joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        return text;
    }

    firebase::testing::Scope firebaseScope;
    AppMain app;
};

class SoakSliceTest : public SoakTest, public testing::WithParamInterface<int> {};

TEST_P(SoakSliceTest, WholeGamesKeepTheTableTheRecordAndTheStatisticsSound) {
    const Options& run = options();
    const int slice = GetParam();
    std::vector<int> games;
    if (run.onlyGame) {
        if (*run.onlyGame % kSlices == slice) {
            games.push_back(*run.onlyGame);
        }
    } else {
        for (int g = slice; g < run.games; g += kSlices) {
            games.push_back(g);
        }
    }
    if (games.empty()) {
        GTEST_SKIP() << "no game of this run falls to slice " << slice;
    }
    SoakRunner runner(app, scratch, run.seed);
    ASSERT_TRUE(runner.launch(games.front())) << joined(runner.getFailures());
    for (std::size_t i = 0; i < games.size(); ++i) {
        const int next = i + 1 < games.size() ? games[i + 1] : games[i] + kSlices;
        runner.play(games[i], next);
    }
    const Figures& figures = runner.getFigures();
    totals() += figures;
    std::cout << "soak slice " << slice << " of seed " << run.seed << ": " << figures.details()
              << "\n"
              << "soak slice " << slice << ": " << figures.line() << std::endl;
    EXPECT_EQ(figures.games, static_cast<int>(games.size()));
    EXPECT_EQ(figures.failures, 0) << joined(runner.getFailures());
}

INSTANTIATE_TEST_SUITE_P(Run, SoakSliceTest, testing::Range(0, kSlices),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Slice" + std::to_string(info.param);
                         });

// What a failure reports is enough to see it again: a game played alone from the run's seed and
// its number plays as it did after the games before it.
TEST_F(SoakTest, AGameReplayedAloneFromItsSeedPlaysAsInTheRun) {
    Figures inRun;
    std::uint64_t traceInRun = 0;
    {
        SoakRunner runner(app, scratch, 11);
        ASSERT_TRUE(runner.launch(1));
        runner.play(1, 5);
        runner.play(5, 9);
        runner.play(9, 13);
        const Figures before = runner.getFigures();
        runner.play(13, 17);
        inRun = runner.getFigures();
        traceInRun = runner.getTrace();
        ASSERT_EQ(inRun.failures, 0) << joined(runner.getFailures());
        ASSERT_GT(before.resizes + before.popups + before.backgrounds, 0)
            << "the games before left nothing behind to replay past";
        inRun.moves -= before.moves;
        inRun.resumes -= before.resumes;
        inRun.resizes -= before.resizes;
        inRun.undos -= before.undos;
    }
    // A new process: a fresh engine, store and application.
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    store_testing::ScratchStore fresh;
    AppMain again;
    SoakRunner alone(again, fresh, 11);
    ASSERT_TRUE(alone.launch(13));
    alone.play(13, 17);
    const Figures& replayed = alone.getFigures();
    EXPECT_EQ(replayed.failures, 0) << joined(alone.getFailures());
    EXPECT_EQ(alone.getTrace(), traceInRun);
    EXPECT_EQ(replayed.moves, inRun.moves);
    EXPECT_EQ(replayed.resumes, inRun.resumes);
    EXPECT_EQ(replayed.resizes, inRun.resizes);
    EXPECT_EQ(replayed.undos, inRun.undos);
}

// A planted fault: the checks see it at the step it was planted, and the report says how to play
// that game again.
TEST_F(SoakTest, AMoveCounterThatDisagreesWithTheMovesIsReportedWithItsSeedAndStep) {
    SoakRunner runner(app, scratch, 7);
    runner.plant({Sabotage::Kind::MoveRecord, 3, 300});
    ASSERT_TRUE(runner.launch(3));
    runner.play(3, 7);
    const std::vector<std::string>& failures = runner.getFailures();
    ASSERT_FALSE(failures.empty());
    EXPECT_THAT(failures.front(), HasSubstr("seed=7 game=3 step=300 "));
    EXPECT_THAT(failures.front(), HasSubstr("the move counter is"));
    EXPECT_THAT(failures.front(), HasSubstr("--seed 7 --game 3"));
    EXPECT_EQ(runner.getFigures().failures, 1);
    EXPECT_EQ(runner.getFigures().games, 1);
}

TEST_F(SoakTest, AStatisticThatDisagreesWithTheGamesPlayedIsReportedWithItsSeed) {
    SoakRunner runner(app, scratch, 7);
    runner.plant({Sabotage::Kind::Statistics, 3, 10});
    ASSERT_TRUE(runner.launch(3));
    runner.play(3, 7);
    const std::vector<std::string>& failures = runner.getFailures();
    // The games after it build on the spoiled count: the first report names it.
    ASSERT_FALSE(failures.empty());
    EXPECT_THAT(failures.front(), HasSubstr("seed=7 game=3 "));
    // The planted win is one more than the games played make.
    unsigned stored = 0;
    unsigned played = 0;
    const std::size_t at = failures.front().find("statistics: wincount0 is ");
    ASSERT_NE(at, std::string::npos) << failures.front();
    ASSERT_EQ(std::sscanf(failures.front().c_str() + at,
                          "statistics: wincount0 is %u, the games played make it %u", &stored,
                          &played),
              2)
        << failures.front();
    EXPECT_EQ(stored, played + 1);
    EXPECT_THAT(failures.front(), HasSubstr("--seed 7 --game 3"));
}

} // namespace
} // namespace soak
