/*
 * Shows the games popup in a live scene, taps its rows through the view's touch handlers and
 * checks which request reaches Java. The fixture rebuilds the engine around each test, `shown`
 * puts the popup on the scene, and `run` carries it past its fade-in, before which taps are
 * ignored. With the Java side present, the tests read back the last call the Java class recorded;
 * without it, they look for a log line and an unharmed popup. The Java VM is started once in
 * `main`, before any test runs.
 */
#include "ui/MyGamesWindow.h"

#include "app/LocalizedString.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/jni/EmbeddedJvm.h"
#include "engine/jni/JavaBridge.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/FontBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"
#include "ui/TableWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Built twice: against the app's Java side, and against a Java VM that lacks its classes.
#ifndef MYGAMES_JAVA_SIDE
#error "MYGAMES_JAVA_SIDE names the class path of the test's Java VM"
#endif

namespace {

using engine::Director;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60;
constexpr const char* kJavaClass = "quillmoss/MyGamesNativecall";

// The popup in a running scene behind a 720 x 1280 view with the table's class-wide settings.
class MyGamesWindowTest : public ::testing::Test {
protected:
    // The image and font back ends are installed again for each test because the reset in TearDown
    // removes them. They and the table's class-wide settings are in place before any popup is
    // made.
    void SetUp() override {
        TableWindow::setFontName("rounded-x-mplus-2p-regular.ttf");
        TableWindow::setFontSize(31);
        TableWindow::setDefaultColor(engine::Color4B(50, 50, 50, 200));
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        engine::FontBackend::install(engine::sdl::SdlFontBackend::create());
        view = engine::GLView::create("test");
        view->setFrameSize(720, 1280);
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        Director::getInstance()->setOpenGLView(view);
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(kFrame);
    }
    void TearDown() override { test_support::EngineScope::reset(); }

    // Runs whole frames until at least `seconds` have passed: 0.2 takes twelve frames of 1/60, or
    // a thirteenth if rounding leaves `t` just short.
    static void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            Director::getInstance()->mainLoop(kFrame);
        }
    }

    // Null when no child has tag 15 or that child is no TableWindow, so callers assert on the
    // result before using it. 10007 is the popup's z order.
    TableWindow* shown() {
        MyGamesWindow::showWindow(scene, 10007, 15);
        return dynamic_cast<TableWindow*>(scene->getChildByTag(15));
    }

    // Taps the middle of the row's cell, with a frame between press and lift. A failed assertion
    // here leaves only this helper, not the calling test.
    void tapRow(TableWindow* window, long row) {
        TableViewCell* cell = window->getTableView()->cellAtIndex(row);
        ASSERT_NE(cell, nullptr);
        const engine::Size size = window->tableCellSizeForIndex(window->getTableView(), row);
        const Vec2 at = cell->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        float x = at.x;
        // Touches count y down from the top while the scene counts up from the bottom; frame and
        // design are both 720 x 1280, so no scaling is needed. A centre at scene y 1000 is touched
        // at 280.
        float y = 1280 - at.y;
        intptr_t id = 1;
        view->handleTouchesBegin(1, &id, &x, &y);
        Director::getInstance()->mainLoop(kFrame);
        view->handleTouchesEnd(1, &id, &x, &y);
        Director::getInstance()->mainLoop(kFrame);
    }

    static std::string lastJavaCall() {
        return engine::JavaBridge::callStatic<std::string>(kJavaClass, "getLastCall");
    }

    engine::GLView* view = nullptr; // retained by the director
    engine::Scene* scene = nullptr; // retained by the director
};

#if MYGAMES_JAVA_SIDE_PRESENT

TEST_F(MyGamesWindowTest, ShowsAHeadingAndTwoTaggedGameRowsWithTheSharedDelegate) {
    TableWindow* window = shown();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getLocalZOrder(), 10007);
    run(0.2f); // the fade-in rises into place
    EXPECT_EQ(window->getPosition(), Vec2(360, 640));
    EXPECT_TRUE(window->getEnableHighlight());
    EXPECT_EQ(window->getDelegate(), MyGamesWindow::getInstance());
    ASSERT_EQ(window->getNumberOfRows(), 3);
    EXPECT_EQ(window->getUnselectableRows(), (std::set<long>{0}));

    // The heading's label is a child of its main node, whereas in the game rows below the main
    // node is the label itself.
    ASSERT_EQ(window->getMainNode(0)->getChildren().size(), 1u);
    auto* heading = dynamic_cast<engine::Label*>(window->getMainNode(0)->getChildren()[0]);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getString(), LocalizedString("related", nullptr));
    EXPECT_EQ(heading->getColor(), (engine::Color3B{175, 238, 238}));

    const struct {
        const char* name;
        int tag;
    } games[] = {{"freecell_name", MyGamesWindow::kFreecellTag},
                 {"spider_name", MyGamesWindow::kSpiderTag}};
    // Row 0 is the heading, so row 1 is checked against games[0] and row 2 against games[1].
    for (long row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        auto* label = dynamic_cast<engine::Label*>(window->getMainNode(row));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), LocalizedString(games[row - 1].name, nullptr));
        EXPECT_EQ(label->getTag(), games[row - 1].tag);
        EXPECT_NE(dynamic_cast<engine::Sprite*>(window->getSideNode(row)), nullptr);
    }
    // Every popup of the process shares one delegate.
    MyGamesWindow::showWindow(scene, 10007, 16);
    EXPECT_EQ(dynamic_cast<TableWindow*>(scene->getChildByTag(16))->getDelegate(),
              MyGamesWindow::getInstance());
}

TEST_F(MyGamesWindowTest, AGameRowAsksJavaToOpenItAndTheHeadingDoesNothing) {
    TableWindow* window = shown();
    ASSERT_NE(window, nullptr);
    // No row of this popup makes this call, so reading it back unchanged proves that a tap sent
    // nothing to Java.
    engine::JavaBridge::callStatic(kJavaClass, "accessSolitaire"); // a known last call
    // Within the fade-in a tap is ignored.
    tapRow(window, 1);
    EXPECT_EQ(lastJavaCall(), "accessSolitaire");
    run(0.2f);

    tapRow(window, 0);
    EXPECT_EQ(lastJavaCall(), "accessSolitaire");
    TableViewCell* headingCell = window->getTableView()->cellAtIndex(0);
    engine::Node* bar =
        headingCell ? headingCell->getChildByName(TableWindow::kHighlightName) : nullptr;
    // The highlight bar may never have been made or may be hidden; either way the heading shows no
    // highlight.
    EXPECT_TRUE(bar == nullptr || !bar->isVisible());

    tapRow(window, 1);
    EXPECT_EQ(lastJavaCall(), "accessFreecell");
    tapRow(window, 2);
    EXPECT_EQ(lastJavaCall(), "accessSpider");
    // The popup stays for the player to close.
    EXPECT_EQ(scene->getChildByTag(15), window);

    // Tag 1 is the review page; other tags do nothing.
    MyGamesWindow::getInstance()->selectRowAtIndexWithTag(window, 5, 1);
    // The table has only rows 0 to 2, so passing row 5 shows that the tag alone decides what is
    // opened.
    EXPECT_EQ(lastJavaCall(), "accessReviewPage");
    MyGamesWindow::getInstance()->selectRowAtIndexWithTag(window, 5, 3);
    MyGamesWindow::getInstance()->selectRowAtIndexWithTag(window, 5, -1);
    EXPECT_EQ(lastJavaCall(), "accessReviewPage");
}

#else

using MyGamesWindowWithoutJavaTest = MyGamesWindowTest;

TEST_F(MyGamesWindowWithoutJavaTest, ATapDoesNothingAndThePopupStays) {
    TableWindow* window = shown();
    ASSERT_NE(window, nullptr);
    run(0.2f);
    // Capture starts after the popup is up, so the lines counted below come from the taps and not
    // from building the window.
    test_support::LogCapture log;
    tapRow(window, 1);
    tapRow(window, 2);
    EXPECT_EQ(scene->getChildByTag(15), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(log.count("MyGamesNativecall"), 1) << log.all();
}

#endif

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The list flag is readable only after InitGoogleTest has parsed the arguments. Listing the
    // tests skips the VM, so their names can be gathered without starting Java.
    if (!GTEST_FLAG_GET(list_tests) && !engine::EmbeddedJvm::start(MYGAMES_JAVA_SIDE)) {
        std::fprintf(stderr, "cannot start the Java VM with %s\n", MYGAMES_JAVA_SIDE);
        return 1;
    }
    return RUN_ALL_TESTS();
}
