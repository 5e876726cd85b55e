#include "ui/TableWindow.h"

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Scene.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Director;

constexpr float kFrame = 1.0f / 60;

// Windows made from the real panel image, decoded by the SDL_image codec, in a running scene.
class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class-wide settings as this test found them, put back when it ends.
        fontName = TableWindow::getFontName();
        fontSize = TableWindow::getFontSize();
        defaultColor = TableWindow::getDefaultColor();
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(kFrame);
    }
    void TearDown() override {
        test_support::EngineScope::reset();
        TableWindow::setFontName(fontName);
        TableWindow::setFontSize(fontSize);
        TableWindow::setDefaultColor(defaultColor);
    }

    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            Director::getInstance()->mainLoop(kFrame);
        }
    }

    engine::Scene* scene = nullptr; // retained by the director
    std::string fontName;
    int fontSize = 0;
    engine::Color4B defaultColor;
};

TEST_F(TableWindowTest, ClassWideSettingsStartAtTheirDefaultsAndKeepWhatIsSet) {
    EXPECT_EQ(TableWindow::getFontName(), "");
    EXPECT_EQ(TableWindow::getFontSize(), 31);
    EXPECT_EQ(TableWindow::getDefaultColor(), engine::Color4B(0, 0, 0, 0));

    TableWindow::setFontName("rounded-x-mplus-2p-regular.ttf");
    TableWindow::setFontSize(28);
    TableWindow::setDefaultColor(engine::Color4B(50, 50, 50, 200));
    EXPECT_EQ(TableWindow::getFontName(), "rounded-x-mplus-2p-regular.ttf");
    EXPECT_EQ(TableWindow::getFontSize(), 28);
    EXPECT_EQ(TableWindow::getDefaultColor(), engine::Color4B(50, 50, 50, 200));
    TableWindow::setFontSize(31);
}

TEST_F(TableWindowTest, ANewWindowTakesItsSizeTheClassColourAndTheFontSizeAsCellHeight) {
    TableWindow::setDefaultColor(engine::Color4B(50, 60, 70, 200));
    TableWindow::setFontSize(31);
    TableWindow* window = TableWindow::create(500, 300);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getContentSize(), engine::Size(500, 300));
    EXPECT_EQ(window->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(window->getOpacity(), 200);
    EXPECT_EQ(window->getColor(), (engine::Color3B{50, 60, 70}));
    EXPECT_EQ(window->getCellHeight(), 31);
    EXPECT_FALSE(window->getEnableHighlight());
    EXPECT_FALSE(window->getEnableVariableCellHeight());
    EXPECT_EQ(window->getCenterRect(), engine::Rect(64, 64, 128, 128));
}

TEST_F(TableWindowTest, NoWindowWhenThePanelImageCannotBeLoaded) {
    engine::ImageCodec::install(nullptr); // nothing can be decoded
    EXPECT_EQ(TableWindow::create(500, 300), nullptr);
}

TEST_F(TableWindowTest, FadeOutSinksAndHidesTheWindowAndRemovesItOnlyWhenAsked) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "remove" : "keep");
        TableWindow::setDefaultColor(engine::Color4B(50, 50, 50, 200));
        TableWindow* window = TableWindow::create(400, 200);
        ASSERT_NE(window, nullptr);
        window->setPosition(100, 300);
        scene->addChild(window, 10007, 15);
        engine::RefPtr<TableWindow> kept(window);

        window->fadeout_animation(remove);
        run(0.1f);
        EXPECT_GT(window->getOpacity(), 0); // not over yet
        run(0.1f);

        EXPECT_EQ(window->getOpacity(), 0);
        EXPECT_EQ(window->getPosition(), engine::Vec2(100, 292));
        EXPECT_EQ(window->getParent(), remove ? nullptr : scene);
    }
}

} // namespace
