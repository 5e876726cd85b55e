// The application object on the real engine, headless: the launch, the design resolution, the
// background and the foreground, and the surface-size changes, with the real table.
#include "app/AppMain.h"

#include "../game/TableFixture.h"
#include "ads/FirebaseAdMobBannerAdHelper.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/nodes/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "firebase/desktop.h"
#include "firebase/testing.h"
#include "tests/support/ColorMatch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

namespace {

using test_support::LogCapture;

// The table's head-up display stands this far above the band the table leaves free.
constexpr float kHudAboveBand = 112;

class AppMainTest : public table_testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameScene::setDealSeed(7);
    }
    void TearDown() override {
        if (sizeListener) {
            director().getEventDispatcher()->removeEventListener(sizeListener);
        }
        GameScene::setDealSeed(std::nullopt);
        EngineFixture::TearDown();
    }

    // A view just made for a surface of width x height pixels, as the host makes it before the
    // launch: no design resolution yet.
    engine::GLView* freshSurface(float width, float height, float safeBottomPixels = 0) {
        view = engine::GLView::create("surface");
        view->setFrameSize(width, height);
        view->setSafeAreaInsets(0, safeBottomPixels, 0, 0);
        director().setOpenGLView(view);
        return view;
    }

    // Counts the size-change events the director's dispatcher sends from now on.
    void countSizeEvents() {
        sizeListener = engine::EventListenerCustom::create(
            AppMainBase::EVENT_SCREEN_SIZE_CHANGED, [this](engine::EventCustom*) { ++sizeEvents; });
        director().getEventDispatcher()->addEventListenerWithFixedPriority(sizeListener, 1);
    }

    // Launches on a 720 x 1280 surface and runs the first frame, so the table is on stage.
    GameScene* launchTable() {
        freshSurface(720, 1280);
        EXPECT_TRUE(app.launch());
        return stepUntilTable();
    }

    // Steps frames until a table other than `old` runs (the banner's box, which the table waits
    // for, may come frames later); the table, or null after two seconds of frames.
    GameScene* stepUntilTable(const GameScene* old = nullptr) {
        for (int frame = 0; frame < 120; ++frame) {
            // The box comes from the banner's worker; wait for it so that it lands at a frame.
            FirebaseAdMobBannerAdHelper::waitForBoxesOnTheWay(std::chrono::seconds(5));
            step();
            GameScene* table = GameScene::running();
            if (table && table != old) {
                return table;
            }
        }
        return nullptr;
    }

    // A draw from the stock through a tap on its top card, played out for a second.
    void drawFromStock(GameScene& table) {
        const engine::Vec2 stock = table.getDeck().back()->getPosition();
        touchBegin(stock);
        step();
        touchEnd(stock);
        stepFor(1);
    }

    // Every launch starts Firebase; each test has a stand-in of its own.
    firebase::testing::Scope firebaseScope;
    AppMain app;
    engine::EventListenerCustom* sizeListener = nullptr; // retained by the dispatcher
    int sizeEvents = 0;
};

struct SurfaceCase {
    float width, height;
    float designWidth, designHeight;
};

class AppMainDesignTest : public AppMainTest, public testing::WithParamInterface<SurfaceCase> {};

TEST_P(AppMainDesignTest, TheHeightFollowsTheLargerSideAndTheWidthTheSurfacesShape) {
    const SurfaceCase& c = GetParam();
    freshSurface(c.width, c.height);
    app.configureGLView();
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.designHeight);
    EXPECT_NEAR(view->getDesignResolutionSize().width, c.designWidth, 0.01f);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.height / c.designHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppMainDesignTest,
    testing::Values(SurfaceCase{1080, 1920, 900, 1600}, SurfaceCase{720, 1280, 720, 1280},
                    // 720 x 800 asked for; the width then follows the surface's shape.
                    SurfaceCase{480, 800, 480, 800},
                    // Exactly 1400 is not above it: 720 x 1280.
                    SurfaceCase{787.5f, 1400, 720, 1280}, SurfaceCase{1401, 700, 3202.2857f, 1600},
                    // A landscape surface keeps its own height.
                    SurfaceCase{1280, 720, 1280, 720}),
    [](const testing::TestParamInfo<SurfaceCase>& info) {
        return test_support::caseName(info.index, std::to_string(int(info.param.width)) + "x" +
                                                      std::to_string(int(info.param.height)));
    });

struct ImageScaleCase {
    float width, height;
    float scale;
};

class AppMainImageScaleTest : public testing::TestWithParam<ImageScaleCase> {};

TEST_P(AppMainImageScaleTest, AScreenShowingTheTableAtHalfSizeOrLessTakesTheHalfSizeSet) {
    const ImageScaleCase& c = GetParam();
    EXPECT_FLOAT_EQ(AppMain::imageScaleFor(c.width, c.height), c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppMainImageScaleTest,
    testing::Values(ImageScaleCase{720, 1280, 1}, ImageScaleCase{1080, 1920, 1},
                    ImageScaleCase{576, 1024, 1},
                    // Just above half of 720 x 1280 on both sides, then exactly half.
                    ImageScaleCase{361, 642, 1}, ImageScaleCase{360, 640, 0.5f},
                    // The smaller side's share decides: a narrow or a low screen.
                    ImageScaleCase{359, 1280, 0.5f}, ImageScaleCase{720, 640, 0.5f},
                    ImageScaleCase{1280, 600, 0.5f}, ImageScaleCase{1401, 700, 1},
                    ImageScaleCase{240, 320, 0.5f},
                    // No size yet, or none that is a number: the full set.
                    ImageScaleCase{0, 0, 1}, ImageScaleCase{-360, 640, 1},
                    ImageScaleCase{std::nanf(""), 640, 1}),
    [](const testing::TestParamInfo<ImageScaleCase>& info) {
        auto side = [](float v) { return std::isfinite(v) ? std::to_string(int(v)) : "nan"; };
        return test_support::caseName(info.index,
                                      side(info.param.width) + "x" + side(info.param.height));
    });

// Every picture the table shows comes from the chosen set, at the full set's size in scene units;
// the table's texts come from the shared fonts.
TEST_F(AppMainTest, TheLaunchTakesThePicturesOfTheSetForTheScreen) {
    struct Case {
        float width, height;
        bool half;
    };
    for (const Case c : {Case{720, 1280, false}, Case{360, 640, true}}) {
        SCOPED_TRACE(c.width);
        freshSurface(c.width, c.height);
        AppMain launched;
        LogCapture log(engine::LogPriority::Warn);
        ASSERT_TRUE(launched.launch());
        EXPECT_EQ(engine::FileUtils::getInstance()->getSearchResolutionsOrder(),
                  c.half ? std::vector<std::string>{AppMain::HALF_SIZE_IMAGES}
                         : std::vector<std::string>{});
        EXPECT_FLOAT_EQ(director().getContentScaleFactor(), c.half ? 0.5f : 1.0f);
        GameScene* table = stepUntilTable();
        ASSERT_NE(table, nullptr);
        ASSERT_FALSE(table->getDeck().empty());
        CardSprite* card = table->getDeck().back();
        ASSERT_NE(card->getTexture(), nullptr);
        const std::string sheet = card->getTexture()->getSourcePath();
        EXPECT_EQ(sheet.find("/sd/") != std::string::npos, c.half) << sheet;
        EXPECT_EQ(card->getTexture()->getPixelsWide(), c.half ? 1022 : 2022);
        EXPECT_EQ(card->getContentSize(), engine::Size(200, 300));
        for (const char* missed : {"cannot find", "cannot read", "no frame"}) {
            EXPECT_EQ(log.count(missed), 0) << missed;
        }
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }
}

// A 360 x 640 screen drawn from the half-size set looks as it does from the full set. Both sets
// are box filtered from the same drawings, but the screen shows cards at a quarter of the full
// set's texels, where the renderer's bilinear sampling skips texels of fine patterns (the card
// backs' lattice, the ranks) and the two differ in how texels fall on pixels: 1.4 % of the
// pixels differ by more than 48 levels. So the pictures are compared as a player sees them,
// over 8 x 8 blocks of pixels: every block within 32 levels a channel (24 at most measured, on
// the card backs and the menu's outlines), and the whole screen within 5 levels a channel on
// average (3.2 measured). Cards of the wrong size or frame, or a wrong texel region, differ by far
// more.
TEST_F(AppMainTest, ASmallScreenFromTheHalfSizeSetLooksLikeTheFullSet) {
    constexpr int kW = 360, kH = 640, kBlock = 8;
    auto shoot = [&](bool half) {
        auto renderer = engine::sdl::SdlRenderer::createHeadless(kW, kH);
        EXPECT_NE(renderer, nullptr);
        director().setRenderer(renderer.get());
        freshSurface(kW, kH);
        AppMain launched;
        EXPECT_TRUE(launched.launch());
        EXPECT_FLOAT_EQ(director().getContentScaleFactor(), 0.5f);
        if (!half) {
            // The full set instead, before the table loads anything.
            engine::FileUtils::getInstance()->setSearchResolutionsOrder({});
            director().setContentScaleFactor(1);
        }
        GameScene* table = stepUntilTable();
        EXPECT_NE(table, nullptr);
        stepFor(3); // the deal lands
        EXPECT_TRUE(table && table->isAtRest());
        director().drawScene();
        engine::Image shot = renderer->readPixels();
        director().setRenderer(nullptr);
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        return shot;
    };
    const engine::Image full = shoot(false);
    const engine::Image half = shoot(true);
    ASSERT_EQ(full.width, kW);
    ASSERT_EQ(half.width, kW);
    ASSERT_EQ(full.height, kH);
    ASSERT_EQ(half.height, kH);
    ASSERT_NE(full.pixels, half.pixels); // two sets were drawn, not one twice

    auto blockMean = [&](const engine::Image& image, int bx, int by) {
        int sum[3] = {0, 0, 0};
        for (int y = by; y < by + kBlock; ++y) {
            for (int x = bx; x < bx + kBlock; ++x) {
                const engine::Color4B c = image.pixelAt(x, y);
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
            }
        }
        constexpr int n = kBlock * kBlock;
        return engine::Color4B(static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                               static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                               static_cast<std::uint8_t>((sum[2] + n / 2) / n), 255);
    };
    int farBlocks = 0;
    for (int by = 0; by < kH; by += kBlock) {
        for (int bx = 0; bx < kW; bx += kBlock) {
            const testing::AssertionResult near =
                test_support::colorNear(blockMean(half, bx, by), blockMean(full, bx, by), 32);
            if (!near && ++farBlocks <= 5) {
                ADD_FAILURE() << "block at (" << bx << ", " << by << "): " << near.message();
            }
        }
    }
    EXPECT_EQ(farBlocks, 0);
    long total = 0;
    for (std::size_t i = 0; i < full.pixels.size(); ++i) {
        if (i % 4 != 3) {
            total += std::abs(int(full.pixels[i]) - int(half.pixels[i]));
        }
    }
    const double mean = double(total) / (double(kW) * kH * 3);
    EXPECT_LT(mean, 5.0);
    std::printf("half-size set against the full set at %dx%d: mean difference %.2f levels\n", kW,
                kH, mean);
}

TEST_F(AppMainTest, TheAdUnitIdsHaveTheAdMobForm) {
    const std::regex form("ca-app-pub-[0-9]{16}/[0-9]{10}");
    EXPECT_TRUE(std::regex_match(AppMain::BANNER_UNIT_ID, form)) << AppMain::BANNER_UNIT_ID;
    EXPECT_TRUE(std::regex_match(AppMain::INTERSTITIAL_UNIT_ID, form))
        << AppMain::INTERSTITIAL_UNIT_ID;
    EXPECT_STRNE(AppMain::BANNER_UNIT_ID, AppMain::INTERSTITIAL_UNIT_ID);
}

TEST_F(AppMainTest, TheLaunchSetsTheSurfaceAndTheFrameRateAndRunsTheTableAboveTheBottomBand) {
    struct Case {
        float safeBottomPixels;
        float band; // scene units: pixels / 1.2 on a 1080 x 1920 surface
    };
    for (const Case c : {Case{0, 0}, Case{48, 40}}) {
        SCOPED_TRACE(c.safeBottomPixels);
        freshSurface(1080, 1920, c.safeBottomPixels);
        director().setDisplayStats(true);
        director().setAnimationInterval(1.0f / 30);
        LogCapture log;
        const int adMobStarts =
            firebase::testing::callCount(firebase::testing::Step::AdMobInitialize);
        AppMain launched;
        ASSERT_TRUE(launched.launch());
        const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
        EXPECT_EQ((std::vector<int>{attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits,
                                    attrs.depthBits, attrs.stencilBits, attrs.multisamplingCount}),
                  (std::vector<int>{8, 8, 8, 8, 24, 8, 0}));
        EXPECT_EQ(log.count("AppMain::applicationDidFinishLaunching: "), 1);
        EXPECT_EQ(firebase::testing::callCount(firebase::testing::Step::AdMobInitialize),
                  adMobStarts + 1);
        // AdMob takes its app id from the Java side's configuration.
        EXPECT_EQ(firebase::testing::lastAdMobAppId(), "");
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 1600);
        EXPECT_FALSE(director().isDisplayStats());
        EXPECT_FLOAT_EQ(director().getAnimationInterval(), 1.0f / 60);
        GameScene* table = stepUntilTable();
        ASSERT_NE(table, nullptr);
        EXPECT_NEAR(table->getMoveLabel()->getPositionY(), c.band + kHudAboveBand, 0.001f);
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(AppMainTest, AFirebaseThatCannotStartStillLaunchesTheTable) {
    firebase::testing::configure(firebase::testing::Step::AppCreate,
                                 firebase::testing::Plan::fail());
    freshSurface(720, 1280);
    EXPECT_TRUE(app.launch());
    EXPECT_NE(stepUntilTable(), nullptr);
    EXPECT_EQ(firebase::testing::callCount(firebase::testing::Step::AdMobInitialize), 0);
}

// The table waits for the banner, never for Firebase: with every step of the stand-in pending for
// good, the first table still appears and plays on past the interstitial's load.
TEST_F(AppMainTest, AFirebaseThatNeverAnswersStillLaunchesTheTable) {
    using firebase::testing::Step;
    for (const Step held :
         {Step::AdMobInitialize, Step::InterstitialInitialize, Step::LoadAd, Step::Show}) {
        firebase::testing::configure(held, firebase::testing::Plan::hold());
    }
    freshSurface(720, 1280);
    EXPECT_TRUE(app.launch());
    GameScene* table = stepUntilTable();
    ASSERT_NE(table, nullptr);
    stepFor(12);
    EXPECT_EQ(GameScene::running(), table);
    EXPECT_GT(table->getPlayTime(), 11.0f);
    EXPECT_EQ(firebase::testing::heldCount(Step::AdMobInitialize), 1);
}

// Every ad step that fails or never answers: the first table still comes, plays, and no ad ever
// covers it.
struct FirebaseFaultCase {
    const char* name;
    firebase::testing::Step step;
    bool hold; // never answers; else fails
};

class AppMainFirebaseFaultTest : public AppMainTest,
                                 public testing::WithParamInterface<FirebaseFaultCase> {};

TEST_P(AppMainFirebaseFaultTest, TheTableComesAndPlaysAndNoAdCoversIt) {
    const FirebaseFaultCase& c = GetParam();
    firebase::testing::configure(c.step, c.hold ? firebase::testing::Plan::hold()
                                                : firebase::testing::Plan::fail());
    GameScene* table = launchTable();
    ASSERT_NE(table, nullptr);
    stepFor(2);
    drawFromStock(*table);
    EXPECT_TRUE(table->isAtRest());
    EXPECT_GT(table->getHistoryCount(), 0);
    // Long past the stand-in's own delays: nothing shows up late over the table either.
    stepFor(20);
    EXPECT_FALSE(firebase::desktop::isAdCoveringScreen());
    EXPECT_EQ(GameScene::running(), table);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AppMainFirebaseFaultTest,
    testing::Values(FirebaseFaultCase{"AdMobInitializeFails",
                                      firebase::testing::Step::AdMobInitialize, false},
                    FirebaseFaultCase{"AdMobInitializeNeverAnswers",
                                      firebase::testing::Step::AdMobInitialize, true},
                    FirebaseFaultCase{"InterstitialInitializeFails",
                                      firebase::testing::Step::InterstitialInitialize, false},
                    FirebaseFaultCase{"InterstitialInitializeNeverAnswers",
                                      firebase::testing::Step::InterstitialInitialize, true},
                    FirebaseFaultCase{"LoadAdFails", firebase::testing::Step::LoadAd, false},
                    FirebaseFaultCase{"LoadAdNeverAnswers", firebase::testing::Step::LoadAd, true}),
    [](const testing::TestParamInfo<FirebaseFaultCase>& info) { return info.param.name; });

TEST_F(AppMainTest, GoingToTheBackgroundBeforeTheFirstSceneSavesNothingAndStopsTheFrames) {
    freshSurface(720, 1280);
    ASSERT_TRUE(app.launch());
    ASSERT_EQ(director().getRunningScene(), nullptr);
    LogCapture log;
    app.enterBackground();
    EXPECT_EQ(log.count("AppMain::applicationDidEnterBackground: "), 1);
    EXPECT_FALSE(director().isAnimating());
    const std::uint64_t frames = director().getTotalFrames();
    step(30);
    EXPECT_EQ(director().getTotalFrames(), frames);
    EXPECT_EQ(director().getRunningScene(), nullptr);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    EXPECT_FALSE(store->getBoolForKey("existpause"));
    EXPECT_EQ(store->getStringForKey("pause", "none"), "none");

    app.enterForeground();
    EXPECT_NE(stepUntilTable(), nullptr);
}

TEST_F(AppMainTest, BackgroundAndForegroundKeepTheTableItsTimeAndItsCount) {
    auto renderer = engine::sdl::SdlRenderer::createHeadless(720, 1280);
    ASSERT_NE(renderer, nullptr);
    director().setRenderer(renderer.get());
    GameScene* table = launchTable();
    ASSERT_NE(table, nullptr);
    stepFor(2);
    // A draw from the stock is a move.
    drawFromStock(*table);
    ASSERT_TRUE(table->isAtRest());
    const int moves = table->getHistoryCount();
    ASSERT_GT(moves, 0);
    const float playTime = table->getPlayTime();
    const std::uint64_t drawn = director().getDrawnFrames();

    app.enterBackground();
    EXPECT_FALSE(director().isAnimating());
    step(120);
    EXPECT_EQ(director().getDrawnFrames(), drawn);
    EXPECT_EQ(GameScene::running(), table);
    EXPECT_EQ(table->getPlayTime(), playTime);
    EXPECT_EQ(table->getHistoryCount(), moves);

    app.enterForeground();
    EXPECT_TRUE(director().isAnimating());
    stepFor(1);
    EXPECT_EQ(GameScene::running(), table);
    EXPECT_EQ(table->getHistoryCount(), moves);
    EXPECT_NEAR(table->getPlayTime(), playTime + 1, 0.15f);
    EXPECT_GT(director().getDrawnFrames(), drawn);
    director().setRenderer(nullptr);
}

TEST_F(AppMainTest, ASizeReportThatChangesNothingLogsOneLineAndLeavesEverythingAsItWas) {
    GameScene* table = launchTable();
    ASSERT_NE(table, nullptr);
    countSizeEvents();
    struct Case {
        int width, height;
        int lines; // of the handler
    };
    // The size the view has: its one line. Sizes no surface can have: a warning as well.
    for (const Case c : {Case{720, 1280, 1}, Case{0, 500, 2}, Case{640, -1, 2}}) {
        const std::string size = std::to_string(c.width) + ", " + std::to_string(c.height);
        SCOPED_TRACE(size);
        LogCapture log;
        app.changeSurfaceSize(c.width, c.height);
        EXPECT_EQ(log.count("AppMain::applicationScreenSizeChanged: "), c.lines);
        EXPECT_EQ(log.count("AppMain::applicationScreenSizeChanged: (" + size + ")"), 1);
        EXPECT_EQ(director().getOpenGLView(), view);
        EXPECT_TRUE(director().isAnimating());
        EXPECT_EQ(sizeEvents, 0);
        step(3);
        EXPECT_EQ(GameScene::running(), table);
    }
}

TEST_F(AppMainTest, ANewSizeMakesANewViewSendsTheEventAndTheTableIsBuiltAgainForIt) {
    GameScene* table = launchTable();
    ASSERT_NE(table, nullptr);
    countSizeEvents();
    LogCapture log;
    app.changeSurfaceSize(1080, 1920);
    engine::GLView* made = director().getOpenGLView();
    ASSERT_NE(made, view);
    EXPECT_EQ(made->getViewName(), "Android app");
    EXPECT_TRUE(made->getFrameSize().equals(engine::Size(1080, 1920)));
    EXPECT_FLOAT_EQ(made->getDesignResolutionSize().height, 1600);
    EXPECT_EQ(made->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(sizeEvents, 1);
    EXPECT_EQ(log.count("AppMain::applicationScreenSizeChanged: "), 2);
    EXPECT_TRUE(director().isAnimating());
    GameScene* rebuilt = stepUntilTable(table);
    ASSERT_NE(rebuilt, nullptr);
    // Laid out for the new visible size: cards scale with the design height.
    EXPECT_FLOAT_EQ(rebuilt->getCardScale(), std::min(900.0f / 200 / 7.4f, 1600.0f / 300 / 7.4f));
}

// The banner's box comes from its worker frames after a size change; more changes may come
// first. However many, the table is built again once, with the game it had, never a new deal.
TEST_F(AppMainTest, SizeChangesBeforeTheBannersBoxComesRebuildTheSameGameOnce) {
    GameScene* table = launchTable();
    ASSERT_NE(table, nullptr);
    step(240);
    auto piles = [](GameScene* t) {
        std::string text;
        for (int line : kAllLines) {
            text += std::to_string(line) + ":";
            for (const auto& card : *t->pileForLine(line)) {
                text += " " + table_testing::TableFixture::codeOf(card);
            }
            text += "\n";
        }
        return text;
    };
    const std::string dealt = piles(table);
    // A new deal would now differ from the one on the table.
    GameScene::setDealSeed(8);
    app.changeSurfaceSize(1080, 1920);
    app.changeSurfaceSize(480, 800);
    GameScene* rebuilt = stepUntilTable(table);
    ASSERT_NE(rebuilt, nullptr);
    FirebaseAdMobBannerAdHelper::waitForBoxesOnTheWay(std::chrono::seconds(5));
    step(10);
    EXPECT_EQ(GameScene::running(), rebuilt) << "the table was built more than once";
    EXPECT_EQ(piles(GameScene::running()), dealt);
    EXPECT_FLOAT_EQ(director().getVisibleSize().height, 800);
}

TEST_F(AppMainTest, ANewSizeWhileInTheBackgroundWaitsForTheForegroundToRunFrames) {
    GameScene* table = launchTable();
    ASSERT_NE(table, nullptr);
    const float playTime = table->getPlayTime();
    app.enterBackground();
    countSizeEvents();
    app.changeSurfaceSize(1080, 1920);
    EXPECT_EQ(sizeEvents, 1);
    EXPECT_FALSE(director().isAnimating());
    step(60);
    EXPECT_EQ(GameScene::running(), table);
    EXPECT_EQ(table->getPlayTime(), playTime);

    app.enterForeground();
    EXPECT_NE(stepUntilTable(table), nullptr);
}

} // namespace
