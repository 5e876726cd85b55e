// The host's frame loop on the real table, headless and open-ended, as `klondike --headless`
// runs until it is stopped: paced to the clock, sleeping through the frames where nothing moves.
// Everything here counts frames and frame boundaries, never time.
#include "desktop/DesktopHost.h"

#include "../store/ScratchStore.h"
#include "RestingTable.h"
#include "ads/AdManager.h"
#include "ads/FirebaseAdMobBannerAdHelper.h"
#include "app/AppMain.h"
#include "desktop/Script.h"
#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/jni/JavaBridge.h"
#include "engine/nodes/Scene.h"
#include "game/GameScene.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

GameScene* runningTable() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        return nullptr;
    }
    for (engine::Node* child : scene->getChildren()) {
        if (auto* table = dynamic_cast<GameScene*>(child)) {
            return table;
        }
    }
    return nullptr;
}

class DesktopHostTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        options.headless = true;
        options.dataDirectory = scratch.path();
        options.seed = 4;
    }

    store_testing::ScratchStore scratch;
    desktop::Options options;
};

TEST_F(DesktopHostTest, AStillTableSleepsBetweenItsTimerTicksAndKeepsGameTimeExact) {
    GameScene::setDealSeed(4);
    AppMain app;
    desktop::DesktopHost host(options, {});
    engine::Director* director = nullptr;
    // Boundaries are the frames that read input; the frames between them were slept through.
    int stillBoundaries = 0;
    std::uint64_t firstStillFrame = 0;
    std::uint64_t lastStillFrame = 0;
    float playTimeAtFirst = 0;
    float playTimeAtLast = 0;
    int boundaries = 0;
    host.setFrameHook([&] {
        director = engine::Director::getInstance();
        if (++boundaries > 60 * 60) {
            ADD_FAILURE() << "the table never stood still";
            host.quit();
            return;
        }
        GameScene* table = runningTable();
        // Still: the deal has landed; the table's timer and delays (a 6 s preload) remain.
        if (!table || director->getActionManager()->getQuietTime() == 0) {
            stillBoundaries = 0;
            return;
        }
        if (stillBoundaries == 0) {
            firstStillFrame = director->getTotalFrames();
            playTimeAtFirst = table->getPlayTime();
        }
        lastStillFrame = director->getTotalFrames();
        playTimeAtLast = table->getPlayTime();
        if (++stillBoundaries == 20) {
            host.quit();
        }
    });
    ASSERT_EQ(host.run(app), 0);
    ASSERT_EQ(stillBoundaries, 20);
    // The table's 0.1 s timer wakes the loop every 6th frame; stepping every frame would make
    // each boundary a frame of its own.
    const std::uint64_t frames = lastStillFrame - firstStillFrame;
    EXPECT_GE(frames, 19u * 5) << "the loop woke on frames with nothing to do";
    // The play time advanced by exactly the frames stepped, in tenths of a second.
    EXPECT_NEAR(playTimeAtLast - playTimeAtFirst, frames / 60.0f, 0.1f + 1e-3f);
}

TEST_F(DesktopHostTest, SizeChangesOfOneFrameBoundaryAreReportedOnceWithTheLastSize) {
    // Resize lines in a row fall on one frame boundary, as the stream of a dragged window's size
    // events does.
    std::vector<desktop::ScriptCommand> script;
    std::string error;
    ASSERT_TRUE(desktop::Script::parse("wait 20\n"
                                       "resize 300 500\nresize 500 800\nresize 360 640\n"
                                       "wait 40\n"
                                       "resize 400 700\n"
                                       // The new table's deal lands.
                                       "wait 240\n",
                                       script, error))
        << error;
    options.width = 720;
    options.height = 1280;
    GameScene::setDealSeed(4);
    AppMain app;
    desktop::DesktopHost host(options, std::move(script));
    test_support::LogCapture log;
    engine::Size lastVisible;
    bool lastConsistent = false;
    host.setFrameHook([&] {
        if (GameScene* table = GameScene::running()) {
            lastVisible = engine::Director::getInstance()->getVisibleSize();
            lastConsistent = desktop_testing::everyCardRestsInPlace(*table);
        }
    });
    ASSERT_EQ(host.run(app), 0);
    EXPECT_EQ(log.count("AppMain::applicationScreenSizeChanged: ("), 2) << log.all();
    EXPECT_EQ(log.count("AppMain::applicationScreenSizeChanged: (360, 640)"), 1);
    EXPECT_EQ(log.count("AppMain::applicationScreenSizeChanged: (400, 700)"), 1);
    // 400 x 700 pixels: one pixel per scene unit.
    EXPECT_TRUE(lastVisible.equals(engine::Size(400, 700)))
        << lastVisible.width << " x " << lastVisible.height;
    EXPECT_TRUE(lastConsistent);
}

TEST_F(DesktopHostTest, BackgroundAndForegroundInAScriptKeepTheTableAndStopItsFrames) {
    std::vector<desktop::ScriptCommand> script;
    std::string error;
    // A draw from the stock (top right, at 720 x 1280) once the deal has landed.
    ASSERT_TRUE(desktop::Script::parse("wait 200\ntap 655 146\nwait 60\n"
                                       "background\nwait 120\nforeground\nwait 60\n",
                                       script, error))
        << error;
    GameScene::setDealSeed(4);
    AppMain app;
    desktop::DesktopHost host(options, std::move(script));
    struct Sample {
        GameScene* table = nullptr;
        float playTime = 0;
        int moves = 0;
        std::uint64_t drawn = 0;
        bool operator==(const Sample&) const = default;
    };
    Sample beforeBackground;
    std::vector<Sample> away;
    Sample last;
    host.setFrameHook([&] {
        engine::Director* director = engine::Director::getInstance();
        GameScene* table = GameScene::running();
        if (!table) {
            return;
        }
        const Sample now{table, table->getPlayTime(), table->getHistoryCount(),
                         director->getDrawnFrames()};
        if (app.isInBackground()) {
            away.push_back(now);
        } else if (away.empty()) {
            beforeBackground = now;
        }
        last = now;
    });
    ASSERT_EQ(host.run(app), 0);
    ASSERT_EQ(away.size(), 120u);
    // Nothing ran from the boundary the app left at to the one it came back at.
    for (const Sample& sample : away) {
        EXPECT_TRUE(sample == beforeBackground)
            << "play time " << sample.playTime << " against " << beforeBackground.playTime
            << ", drawn " << sample.drawn << " against " << beforeBackground.drawn;
    }
    EXPECT_GT(beforeBackground.drawn, 0u);
    EXPECT_EQ(beforeBackground.moves, 1);
    EXPECT_EQ(last.table, beforeBackground.table);
    EXPECT_EQ(last.moves, beforeBackground.moves);
    EXPECT_NEAR(last.playTime, beforeBackground.playTime + 1, 0.15f);
}

// No touch reaches an app in the background: a script's taps and drags there do nothing.
TEST_F(DesktopHostTest, ScriptTouchesWhileInTheBackgroundReachNothing) {
    std::vector<desktop::ScriptCommand> script;
    std::string error;
    // Draws from the stock (top right, at 720 x 1280) once the deal has landed, all while away.
    ASSERT_TRUE(desktop::Script::parse("wait 200\nbackground\ntap 655 146\nwait 30\n"
                                       "drag 655 146 100 600 4\ntap 655 146\nforeground\n"
                                       "wait 60\n",
                                       script, error))
        << error;
    GameScene::setDealSeed(4);
    AppMain app;
    desktop::DesktopHost host(options, std::move(script));
    int moves = -1;
    host.setFrameHook([&] {
        if (GameScene* table = GameScene::running()) {
            moves = table->getHistoryCount();
        }
    });
    ASSERT_EQ(host.run(app), 0);
    EXPECT_EQ(moves, 0);
}

// The exit path: the run ends the banner queue before the director goes, so a box asked for in
// the last frame is never delivered, and nothing is left on its way to a destroyed director.
TEST_F(DesktopHostTest, TheRunEndsTheBannerQueueBeforeTheDirectorGoes) {
    GameScene::setDealSeed(4);
    AppMain app;
    options.frames = 12;
    desktop::DesktopHost host(options, {});
    int boundaries = 0;
    int delivered = 0;
    host.setFrameHook([&] {
        if (++boundaries == 12) {
            AdManager::getInstance()->getBannerAdBoundingBox(
                [&delivered](const engine::Rect&) { ++delivered; });
        }
    });
    EXPECT_EQ(host.run(app), 0);
    EXPECT_EQ(boundaries, 12);
    EXPECT_TRUE(FirebaseAdMobBannerAdHelper::isShutDown());
    EXPECT_TRUE(FirebaseAdMobBannerAdHelper::waitForBoxesOnTheWay(std::chrono::milliseconds(0)));
    EXPECT_EQ(delivered, 0);
}

// --no-ads switches the banner off on the Java side, as --no-banner does.
TEST_F(DesktopHostTest, NoAdsTellsTheJavaSideThereIsNoBanner) {
    for (const bool noAds : {false, true}) {
        SCOPED_TRACE(noAds ? "--no-ads" : "ads");
        GameScene::setDealSeed(4);
        AppMain app;
        options.frames = 1;
        options.noAds = noAds;
        desktop::DesktopHost host(options, {});
        EXPECT_EQ(host.run(app), 0);
        EXPECT_EQ(engine::JavaBridge::callStatic<bool>("quillmoss/desktop/DesktopDisplay",
                                                       "isBannerEnabled"),
                  !noAds);
    }
}

} // namespace
