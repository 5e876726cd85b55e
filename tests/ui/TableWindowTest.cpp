/*
 * Tests a panel window that holds a list of rows, built with the SDL image and font backends in a
 * running scene. `SetUp` saves the class-wide font and colour settings, installs the backends and
 * starts the scene; `TearDown` resets the engine and puts the settings back. Tests add rows to a
 * window, let the list show them and then inspect the cells. Taps reach the delegate either
 * through the view with `tapRow` or by calling the window's own list callbacks. Animations advance
 * in fixed frames through `run`, so their timing is repeatable.
 */
#include "ui/TableWindow.h"

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItemFont.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/FontBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Node;
using engine::Size;
using engine::Vec2;

// A fixed step, fed to each `mainLoop` call, so animations do not depend on the speed of the
// machine.
constexpr float kFrame = 1.0f / 60;
constexpr const char* kFont = "rounded-x-mplus-2p-regular.ttf";

// What a delegate heard, one entry per tap: "row/tag".
struct RecordingDelegate : TableWindowDelegate {
    void selectRowAtIndexWithTag(TableWindow* window, long row, int tag) override {
        EXPECT_NE(window, nullptr);
        // A row without a tag is heard with -1, as in "0/-1"; row 2 tagged 42 gives "2/42".
        taps.push_back(std::to_string(row) + "/" + std::to_string(tag));
    }
    std::vector<std::string> taps;
};

// Only the plain operation, as the playing-table scene overrides it.
struct RowOnlyDelegate : TableWindowDelegate {
    // The form with a tag is not overridden, so `rows` fills only if the base class passes that
    // call on to this one.
    void selectRowAtIndex(TableWindow* /*window*/, long row) override { rows.push_back(row); }
    std::vector<long> rows;
};

// A node of the given height, standing for a row's content.
Node* block(float height, float width = 50) {
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

// Windows made from the real panel image and fonts in a running scene behind a 720 x 1280 view
// (one scene unit per pixel; the scene point (x, y) is the screen point (x, 1280 - y)).
class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class-wide settings as this test found them, put back when it ends.
        fontName = TableWindow::getFontName();
        fontSize = TableWindow::getFontSize();
        defaultColor = TableWindow::getDefaultColor();
        // The codec must be in place before a window is made, because `TableWindow::create` gives
        // null when the panel image cannot be decoded.
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        engine::FontBackend::install(engine::sdl::SdlFontBackend::create());
        view = engine::GLView::create("test");
        view->setFrameSize(720, 1280);
        // Frame and design size are equal, so the scale is 1 and `tapRow` can turn a scene point
        // into a screen point by flipping y alone.
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        Director::getInstance()->setOpenGLView(view);
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(kFrame);
    }
    void TearDown() override {
        // The settings are class-wide and outlive the engine's reset. Without putting them back,
        // one test's font or colour would reach the next, and the test of the defaults would
        // depend on the order of running.
        test_support::EngineScope::reset();
        TableWindow::setFontName(fontName);
        TableWindow::setFontSize(fontSize);
        TableWindow::setDefaultColor(defaultColor);
    }

    void run(float seconds) {
        // Time is rounded up to whole frames: 0.15 s is nine frames of 1/60 s, or ten if the float
        // sum falls just short of the limit.
        for (float t = 0; t < seconds; t += kFrame) {
            Director::getInstance()->mainLoop(kFrame);
        }
    }

    // The scene's settings: the font, size 31 and the translucent grey.
    static void useSceneSettings() {
        // Call this before `TableWindow::create`, since a new window takes its colour and its
        // first row height from these settings.
        TableWindow::setFontName(kFont);
        TableWindow::setFontSize(31);
        TableWindow::setDefaultColor(engine::Color4B(50, 50, 50, 200));
    }

    // A window 600 x 400 at the screen's centre with `rows` rows 31 high, on stage.
    TableWindow* shownWindow(int rows) {
        useSceneSettings();
        TableWindow* window = TableWindow::create(600, 400);
        // A failed creation is passed on as null, so callers check the result before they use it.
        if (!window) {
            return nullptr;
        }
        for (int i = 0; i < rows; ++i) {
            window->addCell(block(31));
        }
        window->setPosition(360, 640);
        scene->addChild(window, 10007, 15);
        Director::getInstance()->mainLoop(kFrame);
        return window;
    }

    // Gives null for a row that has no cell at the moment. Look the cell up again after a reload,
    // because the row may then be shown by another one.
    static TableViewCell* cellOf(TableWindow* window, long row) {
        return window->getTableView()->cellAtIndex(row);
    }
    // How many children of the cell carry the separator tag.
    static int separators(TableViewCell* cell) {
        int count = 0;
        for (const Node* child : cell->getChildren()) {
            count += child->getTag() == TableWindow::kSeparatorTag ? 1 : 0;
        }
        return count;
    }

    // A tap at the centre of a row of `window`, through the view.
    void tapRow(TableWindow* window, long row) {
        // A missing cell ends only this helper, so the test that called it goes on without the
        // tap.
        TableViewCell* cell = cellOf(window, row);
        ASSERT_NE(cell, nullptr);
        const Size size = window->tableCellSizeForIndex(window->getTableView(), row);
        // The centre comes from the size the window reports for the row, converted from cell to
        // scene coordinates.
        const Vec2 at = cell->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        float x = at.x;
        // The scene counts y upwards and the screen downwards, so scene y 800 becomes screen y
        // 480.
        float y = 1280 - at.y;
        // Begin and end share one id, which makes them the same finger; with no move between them
        // they form a tap.
        intptr_t id = 1;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }

    engine::GLView* view = nullptr; // retained by the director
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

TEST_F(TableWindowTest, ANewWindowTakesItsSizeTheClassColourAndHoldsAnEmptyCentredList) {
    TableWindow::setDefaultColor(engine::Color4B(50, 60, 70, 200));
    TableWindow::setFontSize(31);
    TableWindow* window = TableWindow::create(500, 300);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getContentSize(), Size(500, 300));
    EXPECT_EQ(window->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The class colour is split in two: its alpha becomes the window's opacity and the rest its
    // colour.
    EXPECT_EQ(window->getOpacity(), 200);
    EXPECT_EQ(window->getColor(), (engine::Color3B{50, 60, 70}));
    // Before there are rows, the row height equals the class font size.
    EXPECT_EQ(window->getCellHeight(), 31);
    EXPECT_FALSE(window->getEnableHighlight());
    EXPECT_FALSE(window->getEnableVariableCellHeight());
    EXPECT_EQ(window->getCenterRect(), engine::Rect(64, 64, 128, 128));

    TableView* list = window->getTableView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParent(), window);
    EXPECT_EQ(list->getLocalZOrder(), 100);
    // The list is smaller than the window by 51 in width and 25.5 in height: 500 - 51 = 449 and
    // 300 - 25.5 = 274.5. Other expected sizes below rest on the same margins.
    EXPECT_EQ(window->getTableSize(), Size(449, 274.5f));
    EXPECT_EQ(list->getViewSize(), Size(449, 274.5f));
    // The anchor counts for the position, so the middle of the list sits at (250, 150), the middle
    // of the window.
    EXPECT_FALSE(list->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(list->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(list->getPosition(), Vec2(250, 150));
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::Vertical);
    EXPECT_EQ(list->getVerticalFillOrder(), TableView::VerticalFillOrder::TopDown);
    EXPECT_FALSE(list->isBounceable());
    EXPECT_EQ(list->getDataSource(), window);
    EXPECT_EQ(list->getDelegate(), window);
    EXPECT_EQ(window->numberOfCellsInTableView(list), 0);
    // The window passes the setting on to its list, which starts without bounce.
    window->setBounceable(true);
    EXPECT_TRUE(list->isBounceable());
}

TEST_F(TableWindowTest, NoWindowWhenThePanelImageCannotBeLoaded) {
    // Replaces the codec installed by `SetUp`; the next test's `SetUp` installs a new one.
    engine::ImageCodec::install(nullptr); // nothing can be decoded
    EXPECT_EQ(TableWindow::create(500, 300), nullptr);
}

TEST_F(TableWindowTest, TheWindowHeightFitsItsRows) {
    // `cellHeight` is the height shared by the rows when they are fixed. With variable heights it
    // stays at the starting 31, and each row uses its own.
    struct Case {
        const char* name;
        bool variable;
        std::vector<float> heights;
        long cellHeight;
        float windowHeight;
    };
    // A window is as high as the sum of its rows, each with a gap of 10, plus 25.5, but at least
    // 130. Nine rows of 31 give 9 * 41 + 25.5 = 394.5. No rows would give 25.5, so the least
    // height applies.
    const Case cases[] = {
        // One row of 31: 41 + 25.5 is below the least height.
        {"one row", false, {31}, 31, 130},
        {"nine rows", false, std::vector<float>(9, 31), 31, 394.5f},
        // A taller row raises every row's height.
        {"a taller row", false, {31, 36, 20, 31, 31, 31}, 36, 6 * 46 + 25.5f},
        {"rows of their own heights",
         true,
         {31, 60, 20, 31, 31},
         31,
         41 + 70 + 30 + 41 + 41 + 25.5f},
        {"no rows", false, {}, 31, 130},
    };
    useSceneSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableWindow* window = TableWindow::create(400, 900);
        ASSERT_NE(window, nullptr);
        // Set before the rows are added, because with fixed heights `addCell` raises the shared
        // height as it goes.
        window->setEnableVariableCellHeight(c.variable);
        for (float height : c.heights) {
            window->addCell(block(height));
        }
        window->setContentHeightAutomatically();
        EXPECT_EQ(window->getCellHeight(), c.cellHeight);
        EXPECT_FLOAT_EQ(window->getContentSize().height, c.windowHeight);
        EXPECT_EQ(window->getContentSize().width, 400);
        EXPECT_FLOAT_EQ(window->getTableSize().height, c.windowHeight - 25.5f);
        EXPECT_EQ(window->getTableView()->getViewSize(), window->getTableSize());
        // The list is centred again for the new height; its old position belonged to a window 900
        // high.
        EXPECT_EQ(window->getTableView()->getPosition(), Vec2(200, c.windowHeight / 2));
        // All rows show at once.
        EXPECT_EQ(window->getTableView()->getIndices().size(), c.heights.size());
    }

    // Text rows are as high as a line of the font.
    TableWindow* window = TableWindow::create(400, 900);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 9; ++i) {
        window->addTextCell("Sound");
    }
    window->setContentHeightAutomatically();
    const auto* label = dynamic_cast<const engine::Label*>(window->getMainNode(0));
    ASSERT_NE(label, nullptr);
    // The row height is a whole number, so the line height is cut to one before the two are
    // compared.
    const long line = static_cast<long>(label->getLineHeight());
    EXPECT_GE(line, 31);
    EXPECT_EQ(window->getCellHeight(), line);
    EXPECT_FLOAT_EQ(window->getContentSize().height, 9 * static_cast<float>(line + 10) + 25.5f);
}

TEST_F(TableWindowTest, AddCellPlacesTheMainNodeLeftAndTheSideNodeRightAndCountsTheRows) {
    useSceneSettings();
    TableWindow* window = TableWindow::create(551, 300); // a list 500 wide
    ASSERT_NE(window, nullptr);
    Node* main = block(20);
    Node* side = block(36);
    // An odd position, so the check below proves that `addCell` moves the node to the row's
    // origin.
    main->setPosition(7, 7);
    EXPECT_EQ(window->addCell(main, side), 0);
    EXPECT_EQ(window->addCell(nullptr), 1);
    EXPECT_EQ(window->getNumberOfRows(), 2);
    // The taller of a row's two nodes counts: the side node of 36 raises the height from 31,
    // although the main node is only 20 high.
    EXPECT_EQ(window->getCellHeight(), 36);
    EXPECT_EQ(window->getMainNode(0), main);
    EXPECT_EQ(main->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(main->getPosition(), Vec2(0, 0));
    // With its anchor at the lower right corner and x at 500, the side node ends flush with the
    // right edge of the list.
    EXPECT_EQ(side->getAnchorPoint(), Vec2(1, 0));
    EXPECT_EQ(side->getPosition(), Vec2(500, 0));
    // A missing node is an empty one, so every row has both.
    ASSERT_NE(window->getMainNode(1), nullptr);
    ASSERT_NE(window->getSideNode(1), nullptr);
    EXPECT_EQ(window->getSideNode(1)->getContentSize(), Size(0, 0));
    // A row past the end or below zero gives null, unlike a row whose node was left out, which has
    // an empty node.
    EXPECT_EQ(window->getMainNode(2), nullptr);
    EXPECT_EQ(window->getSideNode(-1), nullptr);
    // The window holds the row nodes while no cell shows them.
    EXPECT_GE(main->getReferenceCount(), 2u);
}

TEST_F(TableWindowTest, EachAddTextCellFormMakesItsLabelsAndSideNode) {
    useSceneSettings();
    TableWindow* window = TableWindow::create(551, 900); // a list 500 wide
    ASSERT_NE(window, nullptr);
    Node* given = block(20);
    Node* givenWithFont = block(20);
    struct Case {
        const char* name;
        std::function<void()> add;
        const char* mainFont;
        float mainSize;
        // The side node: a label of this text and font, the given node, or an empty node.
        const char* sideText;
        const char* sideFont;
        Node* sideNode;
    };
    // Each entry adds one row to the same window. The forms without a font use the class font and
    // size 31. Where both side text and side node are null, an empty node is expected.
    const Case cases[] = {
        {"text", [&] { window->addTextCell("Sound"); }, kFont, 31, nullptr, nullptr, nullptr},
        {"text, font, size", [&] { window->addTextCell("Sound", "JosefinSans-SemiBold.ttf", 40); },
         "JosefinSans-SemiBold.ttf", 40, nullptr, nullptr, nullptr},
        {"text, value", [&] { window->addTextCell("Draw", std::string("3")); }, kFont, 31, "3",
         kFont, nullptr},
        {"text, value, font, size",
         [&] { window->addTextCell("Draw", std::string("1"), "JosefinSans-SemiBold.ttf", 24); },
         "JosefinSans-SemiBold.ttf", 24, "1", "JosefinSans-SemiBold.ttf", nullptr},
        {"text, node", [&] { window->addTextCell("Time", given); }, kFont, 31, nullptr, nullptr,
         given},
        {"text, node, font, size",
         [&] { window->addTextCell("Time", givenWithFont, "JosefinSans-SemiBold.ttf", 22); },
         "JosefinSans-SemiBold.ttf", 22, nullptr, nullptr, givenWithFont},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.add();
        // The row just added is the last one, so its index is the row count less one.
        const long row = window->getNumberOfRows() - 1;
        auto* main = dynamic_cast<engine::Label*>(window->getMainNode(row));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->getFontFile(), c.mainFont);
        EXPECT_EQ(main->getFontSize(), c.mainSize);
        EXPECT_TRUE(main->hasFont());
        // Only the main label wraps within the row.
        EXPECT_EQ(main->getDimensions(), Size(500, 0));
        Node* side = window->getSideNode(row);
        if (c.sideText) {
            auto* value = dynamic_cast<engine::Label*>(side);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->getString(), c.sideText);
            EXPECT_EQ(value->getFontFile(), c.sideFont);
            EXPECT_EQ(value->getFontSize(), c.mainSize);
            // Without a set width the value label is only as wide as its text, which keeps it at
            // the right of the row; "3" must stay below 100.
            EXPECT_EQ(value->getDimensions(), Size(0, 0));
            EXPECT_LT(value->getContentSize().width, 100);
        } else if (c.sideNode) {
            EXPECT_EQ(side, c.sideNode);
        } else {
            // The side node must exist and be a plain empty node, not a label with an empty text.
            ASSERT_NE(side, nullptr);
            EXPECT_EQ(dynamic_cast<engine::Label*>(side), nullptr);
            EXPECT_EQ(side->getContentSize(), Size(0, 0));
        }
        EXPECT_EQ(side->getPosition(), Vec2(500, 0));
    }
    // Long text wraps within the row, onto more lines.
    window->addTextCell(std::string(200, 'w') + " " + std::string(200, 'w'));
    // The six cases above took rows 0 to 5, so the long text is row 6.
    auto* wrapped = dynamic_cast<engine::Label*>(window->getMainNode(6));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(wrapped->getStringNumLines(), 1);
    // Holds only if a single word wider than the row is broken too, as each word here is 200
    // letters long.
    EXPECT_LE(wrapped->getContentSize().width, 500);
}

TEST_F(TableWindowTest, AYesNoRowCentresTheTwoItemsSixtyPointsApartAndRunsTheirCallbacks) {
    useSceneSettings();
    // The menu items have a font setting of their own, apart from the window's, and it must be set
    // before the items are made.
    engine::MenuItemFont::setFontName(kFont);
    TableWindow* window = TableWindow::create(551, 300);
    ASSERT_NE(window, nullptr);
    // Taken before the row is added, while the cell height is still 31 + 10 = 41; adding the row
    // raises it.
    const Size cellSize = window->cellSizeForTable(window->getTableView());
    std::vector<std::string> said;
    window->addYesNoCell([&](engine::MenuItem*) { said.push_back("yes"); },
                         [&](engine::MenuItem*) { said.push_back("no"); });
    Node* row = window->getMainNode(0);
    ASSERT_NE(row, nullptr);
    // The row is a cell high, so with fixed heights every row grows to hold it and its gap.
    EXPECT_EQ(row->getContentSize(), cellSize);
    EXPECT_EQ(window->getCellHeight(), 41);
    EXPECT_TRUE(row->isCascadeOpacityEnabled());
    ASSERT_EQ(row->getChildrenCount(), 1u);
    auto* menu = dynamic_cast<engine::Menu*>(row->getChildren().front());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getContentSize(), Size(0, 0));
    // The middle of a row of 500 x 41. The menu has no size of its own, so its items are laid out
    // around this point.
    EXPECT_EQ(menu->getPosition(), Vec2(250, 20.5f));
    const std::vector<engine::MenuItem*> items = menu->getItems();
    ASSERT_EQ(items.size(), 2u);
    auto* yes = dynamic_cast<engine::MenuItemLabel*>(items[0]);
    auto* no = dynamic_cast<engine::MenuItemLabel*>(items[1]);
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(yes->getLabel())->getString(), "Yes");
    EXPECT_EQ(dynamic_cast<engine::Label*>(no->getLabel())->getString(), "No");
    EXPECT_FLOAT_EQ(no->getBoundingBox().getMinX() - yes->getBoundingBox().getMaxX(), 60);
    // Yes and No differ in width, so the pair is centred as a whole: the left end of Yes is as far
    // from the menu's origin as the right end of No.
    EXPECT_FLOAT_EQ(yes->getBoundingBox().getMinX(), -no->getBoundingBox().getMaxX());
    // Activating the items runs their callbacks without a touch.
    yes->activate();
    no->activate();
    EXPECT_EQ(said, (std::vector<std::string>{"yes", "no"}));
}

TEST_F(TableWindowTest, EveryRowButTheLastShowsOneSeparatorLine) {
    TableWindow* window = shownWindow(1);
    ASSERT_NE(window, nullptr);
    for (long rows = 1; rows <= 4; ++rows) {
        SCOPED_TRACE(rows);
        // The first row came with the window. Each later pass adds one, so the row that was last
        // until then must gain a separator on a cell that is already shown.
        if (rows > 1) {
            window->addCell(block(31));
        }
        for (long row = 0; row < rows; ++row) {
            TableViewCell* cell = cellOf(window, row);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(separators(cell), row == rows - 1 ? 0 : 1) << "row " << row;
        }
    }
    auto* line =
        dynamic_cast<engine::Sprite*>(cellOf(window, 0)->getChildByTag(TableWindow::kSeparatorTag));
    ASSERT_NE(line, nullptr);
    // As wide as the list, 600 - 51 = 549, and one unit high.
    EXPECT_EQ(line->getTextureRect(), engine::Rect(0, 0, 549, 1));
    EXPECT_EQ(line->getAnchorPoint(), Vec2(0, 0));
    // The cell below is 41 high with content up to 31, so 5 below this cell's origin is the middle
    // of the gap between the two rows.
    EXPECT_EQ(line->getPosition(), Vec2(0, -5));
    EXPECT_EQ(line->getColor(), (engine::Color3B{90, 90, 90}));
}

TEST_F(TableWindowTest, ACellShowsItsRowsNodesAndTakesTheSideNodesTag) {
    TableWindow* window = shownWindow(0);
    ASSERT_NE(window, nullptr);
    window->addCell(block(31), block(20));
    window->addCell(block(31), block(20));
    // Tags both nodes of the newest row: the cell takes its tag from the side node, and the main
    // node is checked at the end.
    window->addTagtoLastCell(7);
    Node* tagged = block(31);
    tagged->setTag(3); // the main node's own tag loses to the side node's
    window->addCell(tagged, block(20));
    window->addCell(block(31), block(20));
    // This tag is set behind the window's back on a row already added, so the reload is needed
    // before its cell shows it.
    window->getSideNode(3)->setTag(9);
    window->getTableView()->reloadData();

    // Row 0 has no tag, row 1 was tagged through the window, row 2 has a tag on its main node
    // only, and row 3 has one on its side node.
    const int expectedTags[] = {-1, 7, -1, 9};
    for (long row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        TableViewCell* cell = cellOf(window, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(window->getMainNode(row)->getParent(), cell);
        EXPECT_EQ(window->getSideNode(row)->getParent(), cell);
        EXPECT_EQ(cell->getTag(), expectedTags[row]);
        EXPECT_TRUE(cell->isCascadeOpacityEnabled());
    }
    EXPECT_EQ(window->getMainNode(1)->getTag(), 7);
}

TEST_F(TableWindowTest, TaggingAWindowWithoutRowsChangesNothingAndLogs) {
    useSceneSettings();
    TableWindow* window = TableWindow::create(400, 300);
    ASSERT_NE(window, nullptr);
    // Capturing starts after the window is made, so the counts cover only what the tagging calls
    // log.
    test_support::LogCapture log(engine::LogPriority::Warn);
    window->addTagtoLastCell(5);
    EXPECT_EQ(log.count("TableWindow: no row to tag"), 1);
    EXPECT_EQ(window->getNumberOfRows(), 0);
    // The window works on as before.
    window->addCell(block(31));
    window->addTagtoLastCell(6);
    EXPECT_EQ(window->getMainNode(0)->getTag(), 6);
    // Still one entry in all, so tagging an existing row logged nothing.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TableWindowTest, HighlightShowsAPaleBarUnlessDisabledOnAHeadingOrFadingIn) {
    TableWindow* window = shownWindow(3);
    ASSERT_NE(window, nullptr);
    TableView* list = window->getTableView();
    TableViewCell* cell = cellOf(window, 1);
    ASSERT_NE(cell, nullptr);

    // The list's callbacks are called directly, which tests the window's own conditions without a
    // touch.
    window->tableCellHighlight(list, cell); // highlight is off by default
    EXPECT_EQ(cell->getChildByName("bg"), nullptr);

    window->setEnableHighlight(true);
    // The first highlight creates the bar as a child named "bg". Unhighlighting only hides it, and
    // later highlights show the same node again.
    window->tableCellHighlight(list, cell);
    auto* bg = dynamic_cast<engine::ColorLayer*>(cell->getChildByName("bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->isVisible());
    // The bar spans the list's width of 549 and is 7 lower than the cell's 41, so 34 high.
    EXPECT_EQ(bg->getContentSize(), Size(549, 41 - 7));
    EXPECT_EQ(bg->getLocalZOrder(), 99999);
    EXPECT_EQ(bg->getColor(), (engine::Color3B{250, 250, 250}));
    EXPECT_EQ(bg->getOpacity(), 160);
    window->tableCellUnhighlight(list, cell);
    EXPECT_FALSE(bg->isVisible());
    window->tableCellHighlight(list, cell); // the same bar again
    EXPECT_EQ(cell->getChildByName("bg"), bg);
    EXPECT_TRUE(bg->isVisible());
    window->tableCellUnhighlight(list, cell);

    // A heading row neither highlights nor unhighlights.
    window->getUnselectableRows().insert(1);
    window->tableCellHighlight(list, cell);
    EXPECT_FALSE(bg->isVisible());
    // Made visible by hand, because otherwise a heading that ignores the unhighlight would look
    // the same as one that hides the bar.
    bg->setVisible(true);
    window->tableCellUnhighlight(list, cell);
    EXPECT_TRUE(bg->isVisible());
    bg->setVisible(false);
    window->getUnselectableRows().clear();

    // Not while the window fades in; the fade-in ends after 0.13 s.
    window->fadein_animation();
    // Row 2 has not been highlighted before, so a bar on its cell could only come from the call
    // made during the fade-in.
    cell = cellOf(window, 2);
    window->tableCellHighlight(list, cell);
    EXPECT_EQ(cell->getChildByName("bg"), nullptr);
    run(0.15f);
    window->tableCellHighlight(list, cell);
    EXPECT_NE(cell->getChildByName("bg"), nullptr);
}

TEST_F(TableWindowTest, ATapIsReportedWithRowAndTagOnlyWhenHighlightIsOnAndTheRowIsSelectable) {
    TableWindow* window = shownWindow(3);
    ASSERT_NE(window, nullptr);
    window->addTagtoLastCell(42);
    // The cell of row 2 was filled before the row was tagged; the reload lets it take the tag 42
    // that the delegate is to hear.
    window->getTableView()->reloadData();
    TableView* list = window->getTableView();
    RecordingDelegate delegate;
    window->setDelegate(&delegate);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        long row;
        std::vector<std::string> taps;
    };
    // The cases build on one another and must keep their order: highlighting stays on from the
    // second, row 1 stays a heading, and "fade-in over" ends the animation begun just before it.
    const Case cases[] = {
        {"highlight off", [] {}, 0, {}},
        {"highlight on", [&] { window->setEnableHighlight(true); }, 0, {"0/-1"}},
        {"tagged row", [] {}, 2, {"2/42"}},
        {"heading row", [&] { window->getUnselectableRows().insert(1); }, 1, {}},
        {"fading in", [&] { window->fadein_animation(); }, 0, {}},
        {"fade-in over", [&] { run(0.15f); }, 0, {"0/-1"}},
        {"no delegate", [&] { window->setDelegate(nullptr); }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Cleared after the arranging step, so the comparison sees only the tap of this case.
        delegate.taps.clear();
        window->tableCellTouched(list, cellOf(window, c.row));
        EXPECT_EQ(delegate.taps, c.taps);
    }

    // A delegate with only the plain operation hears the row.
    RowOnlyDelegate rowOnly;
    window->setDelegate(&rowOnly);
    // Highlighting is still on and the fade-in is over from the cases above, and row 2 is no
    // heading, so the tap gets through.
    window->tableCellTouched(list, cellOf(window, 2));
    EXPECT_EQ(rowOnly.rows, std::vector<long>{2});
}

TEST_F(TableWindowTest, AFingerTapOnARowReachesTheDelegateThroughTheList) {
    TableWindow* window = shownWindow(3);
    ASSERT_NE(window, nullptr);
    window->setEnableHighlight(true);
    window->addTagtoLastCell(8);
    // Shrinks the window to 3 * 41 + 25.5 = 148.5 and makes the list again, so the rows move;
    // `tapRow` works out their places afterwards.
    window->setContentHeightAutomatically();
    Director::getInstance()->mainLoop(kFrame);
    RecordingDelegate delegate;
    window->setDelegate(&delegate);

    tapRow(window, 2);
    tapRow(window, 0);
    EXPECT_EQ(delegate.taps, (std::vector<std::string>{"2/8", "0/-1"}));
    // The bar came and went with the finger.
    ASSERT_NE(cellOf(window, 0)->getChildByName("bg"), nullptr);
    EXPECT_FALSE(cellOf(window, 0)->getChildByName("bg")->isVisible());

    // Taps during the fade-in are ignored.
    window->fadein_animation();
    tapRow(window, 1);
    // The count stays at the two taps made before the fade-in.
    EXPECT_EQ(delegate.taps.size(), 2u);
    run(0.15f);
    tapRow(window, 1);
    EXPECT_EQ(delegate.taps.back(), "1/-1");

    // A hidden window's list hears the touch but refuses it.
    window->setVisible(false);
    tapRow(window, 0);
    EXPECT_EQ(delegate.taps.size(), 3u);
}

TEST_F(TableWindowTest, RowNodesKeepTheirActionsAndListenersWhenTheListIsMadeAgain) {
    engine::MenuItemFont::setFontName(kFont);
    TableWindow* window = shownWindow(0);
    ASSERT_NE(window, nullptr);
    window->addTextCell("New game?");
    int yes = 0;
    // `yes` is captured by reference and counts the callbacks, which shows at the end whether the
    // item still reacts to a touch.
    window->addYesNoCell([&](engine::MenuItem*) { ++yes; }, [](engine::MenuItem*) {});
    Node* row = window->getMainNode(1);
    auto* menu = dynamic_cast<engine::Menu*>(row->getChildren().front());
    ASSERT_NE(menu, nullptr);
    // An action that never ends by itself, so if it is gone after the reload, it was the reload
    // that stopped it.
    menu->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeOut::create(1), engine::FadeIn::create(1))));
    // Every reload recycles the cells that showed the rows.
    window->setContentHeightAutomatically();
    window->getTableView()->reloadData();
    Director::getInstance()->mainLoop(kFrame);

    EXPECT_EQ(menu->getNumberOfRunningActions(), 1u);
    // The row's node must hang on the cell that shows row 1 now, whichever cell held it before.
    EXPECT_EQ(row->getParent(), cellOf(window, 1));
    // The touch goes through the view to the middle of the Yes item, so it arrives only if the
    // menu still listens after its row changed cells.
    const Vec2 at = menu->getItems()[0]->convertToWorldSpace(
        Vec2(menu->getItems()[0]->getContentSize().width / 2,
             menu->getItems()[0]->getContentSize().height / 2));
    float x = at.x;
    float y = 1280 - at.y;
    intptr_t id = 1;
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
    EXPECT_EQ(yes, 1);
}

TEST_F(TableWindowTest, FadeInRaisesTheWindowAndItsRowsFromTransparent) {
    TableWindow* window = shownWindow(2);
    ASSERT_NE(window, nullptr);
    window->fadein_animation();
    EXPECT_EQ(window->getOpacity(), 0);
    // The window starts 8 below its place at y 640 and rises back to it while it appears.
    EXPECT_EQ(window->getPosition(), Vec2(360, 632));
    EXPECT_EQ(cellOf(window, 0)->getOpacity(), 0);
    // The displayed opacity includes that of the parents, so the row's content is hidden along
    // with its cell.
    EXPECT_EQ(window->getMainNode(0)->getDisplayedOpacity(), 0);
    // 0.1 s lies inside the fade-in of 0.13 s; the further 0.05 s below takes the total past its
    // end.
    run(0.1f);
    EXPECT_GT(window->getOpacity(), 0); // not over yet
    EXPECT_LT(window->getOpacity(), 200);
    run(0.05f);
    // The window returns to the opacity of its class colour, 200, while the cells go up to 255.
    EXPECT_EQ(window->getOpacity(), 200);
    EXPECT_EQ(window->getPosition(), Vec2(360, 640));
    EXPECT_EQ(cellOf(window, 1)->getOpacity(), 255);
    // The finished action must no longer be found under its tag.
    EXPECT_EQ(window->getActionByTag(TableWindow::kFadeInActionTag), nullptr);
}

TEST_F(TableWindowTest, FadeOutSinksAndHidesTheWindowAndRowsAndRemovesItOnlyWhenAsked) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "remove" : "keep");
        TableWindow* window = shownWindow(2);
        ASSERT_NE(window, nullptr);
        // When the window is removed, the scene lets go of it. This reference keeps it alive for
        // the checks that follow.
        engine::RefPtr<TableWindow> kept(window);
        // A place other than the one `shownWindow` uses, so the sinking is measured from where the
        // window stands: 300 - 8 = 292.
        window->setPosition(100, 300);

        window->fadeout_animation(remove);
        // The fade-out is still running after 0.1 s and is over after 0.2 s.
        run(0.1f);
        EXPECT_GT(window->getOpacity(), 0); // not over yet
        run(0.1f);

        EXPECT_EQ(window->getOpacity(), 0);
        EXPECT_EQ(window->getPosition(), Vec2(100, 292));
        EXPECT_EQ(window->getParent(), remove ? nullptr : scene);
        if (!remove) {
            EXPECT_EQ(cellOf(window, 0)->getOpacity(), 0);
            EXPECT_EQ(cellOf(window, 1)->getOpacity(), 0);
            // Takes the kept window off the stage before the next round adds its own.
            window->removeFromParent();
        }
    }
}

} // namespace
