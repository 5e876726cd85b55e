/*
 * Exercises a result board inside a running engine rather than against mocks: the layout of its
 * cells, the background bars, the turning stars, and rows parsed from comma-separated text. The
 * fixture installs image and font backends, a view and a scene, and overrides settings the table
 * class keeps statically. A test then builds a board, usually through the helper that puts it on
 * stage, and reads back the cells the table produced. Cells are looked up through the table view,
 * so changes to the board's data have to reach the table before a test inspects them.
 */
#include "ui/ResultWindow.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/FontBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Node;
using engine::Size;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60;

// Boards with the scene's class-wide settings, in a running scene behind a 720 x 1280 view.
class ResultWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These settings are class-wide and outlive the fixture, so they are read before being
        // overwritten. Saving them after the setters would make TearDown put the test's own values
        // back.
        fontName = TableWindow::getFontName();
        fontSize = TableWindow::getFontSize();
        defaultColor = TableWindow::getDefaultColor();
        TableWindow::setFontName("rounded-x-mplus-2p-regular.ttf");
        TableWindow::setFontSize(31);
        TableWindow::setDefaultColor(engine::Color4B(50, 50, 50, 200));
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        engine::FontBackend::install(engine::sdl::SdlFontBackend::create());
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(720, 1280);
        // The frame and design sizes are equal, so the scale is 1 and the lengths in the tests
        // need no conversion.
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        Director::getInstance()->setOpenGLView(view);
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
        // Summing floats can add one frame when the duration is a whole number of frames: 1.1 s is
        // 66 frames, perhaps 67. Tests that use this need a tolerance of at least a frame's
        // progress.
        for (float t = 0; t < seconds; t += kFrame) {
            Director::getInstance()->mainLoop(kFrame);
        }
    }

    // A board whose rows are 1000 wide, tall enough to show `rows` rows of 31, on stage.
    ResultWindow* board(int rows, float margin = 0.195f) {
        // The frame takes 51 off the width, so 1051 leaves the 1000-wide rows on which the
        // expected positions are based. A failed creation comes back as null, which callers assert
        // on before going further.
        ResultWindow* window = ResultWindow::create(1051, 200);
        if (!window) {
            return nullptr;
        }
        window->setSideMargin(margin);
        for (int i = 0; i < rows; ++i) {
            Node* main = Node::create();
            main->setContentSize(Size(100, 31));
            Node* side = Node::create();
            side->setContentSize(Size(80, 31));
            window->addCell(main, side);
        }
        window->setContentHeightAutomatically();
        window->setPosition(360, 500);
        scene->addChild(window);
        Director::getInstance()->mainLoop(kFrame);
        return window;
    }

    static TableViewCell* cellOf(ResultWindow* window, long row) {
        return window->getTableView()->cellAtIndex(row);
    }
    // The child sprite of the cell showing the image file, or null.
    static engine::Sprite* picture(TableViewCell* cell, const char* file) {
        // The cell must not be null. The first matching child wins, and the file name is matched
        // anywhere in the source path, so a directory prefix does no harm.
        for (Node* child : cell->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->getTexture() &&
                sprite->getTexture()->getSourcePath().find(file) != std::string::npos) {
                return sprite;
            }
        }
        return nullptr;
    }

    engine::Scene* scene = nullptr; // retained by the director
    std::string fontName;
    int fontSize = 0;
    engine::Color4B defaultColor;
};

TEST_F(ResultWindowTest, ABoardHasNoPanelSmallRowsNoHighlightAndTheDefaultMargin) {
    ResultWindow* window = ResultWindow::create(600, 400);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getTexture(), nullptr);
    EXPECT_EQ(window->getOpacity(), 200);
    EXPECT_EQ(window->getCellHeight(), 22);
    EXPECT_FALSE(window->getEnableHighlight());
    EXPECT_FLOAT_EQ(window->getSideMargin(), 0.195f);
    EXPECT_TRUE(window->getStarRows().empty());
    EXPECT_EQ(window->getContentSize(), Size(600, 400));
    // The table is 51 narrower and 25.5 lower than the board: 600 - 51 = 549 and 400 - 25.5 =
    // 374.5.
    EXPECT_EQ(window->getTableSize(), Size(549, 374.5f));
    ASSERT_NE(window->getTableView(), nullptr);
    EXPECT_EQ(window->getTableView()->getDataSource(), window);

    ResultWindow* plain = ResultWindow::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getContentSize(), Size(0, 0));
}

TEST_F(ResultWindowTest, RowsLieOnAdditiveBarsThatAlternateInOpacity) {
    ResultWindow* window = board(4);
    ASSERT_NE(window, nullptr);
    const Size cell = window->cellSizeForTable(window->getTableView());
    // The height is that of the 31-unit nodes plus 10.
    EXPECT_EQ(cell, Size(1000, 41));
    const int opacity[] = {135, 190, 135, 190};
    for (long row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        TableViewCell* shown = cellOf(window, row);
        ASSERT_NE(shown, nullptr);
        engine::Sprite* bar = picture(shown, "cellbg.png");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getOpacity(), opacity[row]);
        EXPECT_EQ(bar->getBlendFunc(), engine::BlendMode::Additive);
        EXPECT_EQ(bar->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(bar->getPosition(), Vec2(0, 0));
        // The bounding box includes the sprite's scale, so this checks the size on screen,
        // whatever the size of the image.
        EXPECT_FLOAT_EQ(bar->getBoundingBox().size.width, 1000);
        EXPECT_FLOAT_EQ(bar->getBoundingBox().size.height, 41);
        EXPECT_TRUE(shown->isCascadeOpacityEnabled());
    }
}

TEST_F(ResultWindowTest, MainAndSideNodesAreInsetByTheSideMargin) {
    ResultWindow* window = board(2, 0.21f);
    ASSERT_NE(window, nullptr);
    for (long row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        Node* main = window->getMainNode(row);
        Node* side = window->getSideNode(row);
        EXPECT_EQ(main->getParent(), cellOf(window, row));
        // The margin is a fraction of the cell's width: 0.21 x 1000 = 210 from the left for the
        // main node, and 1000 - 210 = 790 for the right edge of the side node.
        EXPECT_FLOAT_EQ(main->getBoundingBox().getMinX(), 210);
        EXPECT_FLOAT_EQ(side->getBoundingBox().getMaxX(), 790);
        EXPECT_EQ(main->getPositionY(), 0);
    }
}

TEST_F(ResultWindowTest, StarredRowsShowAStarThatTurnsEvery2Point2Seconds) {
    ResultWindow* window = board(3);
    ASSERT_NE(window, nullptr);
    window->getStarRows().insert(1);
    // The cells were built before row 1 was starred; reloading builds them again from the current
    // set. The star is looked up after this, so the pointer belongs to the new cell.
    window->getTableView()->reloadData();
    EXPECT_EQ(picture(cellOf(window, 0), "starico.png"), nullptr);
    EXPECT_EQ(picture(cellOf(window, 2), "starico.png"), nullptr);
    engine::Sprite* star = picture(cellOf(window, 1), "starico.png");
    ASSERT_NE(star, nullptr);
    EXPECT_FLOAT_EQ(star->getContentSize().height * star->getScaleY(), 31);
    EXPECT_FLOAT_EQ(star->getScaleX(), star->getScaleY());
    // The inner area ends at 1000 - 195 = 805, so the star's position lies 35 into the right
    // margin.
    EXPECT_FLOAT_EQ(star->getPositionX(), 840);
    EXPECT_FLOAT_EQ(star->getPositionY(), 0.48f * 41);

    run(1.1f);
    // Half of 2.2 s is half a turn. One frame turns the star by about 2.7 degrees, so 6 allows for
    // two frames.
    EXPECT_NEAR(star->getRotation(), 180, 6);
    run(2.2f);
    // 3.3 s in total is one and a half turns. The angle keeps growing past 360 instead of starting
    // again at 0.
    EXPECT_NEAR(star->getRotation(), 360 + 180, 12); // and on it turns
    EXPECT_EQ(star->getNumberOfRunningActions(), 1u);
}

TEST_F(ResultWindowTest, CsvLinesBecomeRowsOfFieldsInEqualColumns) {
    ResultWindow* window = board(0);
    ASSERT_NE(window, nullptr);
    window->addCellbyCSV("Games,12,80%\n");
    const float step = 1000 * (1 - 2 * 0.195f) / 3; // 610 / 3
    Node* row = window->getMainNode(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getChildrenCount(), 3u);
    std::vector<engine::Label*> fields;
    for (Node* child : row->getChildren()) {
        fields.push_back(dynamic_cast<engine::Label*>(child));
        ASSERT_NE(fields.back(), nullptr);
        EXPECT_EQ(fields.back()->getFontFile(), "rounded-x-mplus-2p-regular.ttf");
        EXPECT_EQ(fields.back()->getFontSize(), 31);
    }
    EXPECT_EQ(fields[0]->getString(), "Games");
    EXPECT_EQ(fields[2]->getString(), "80%");
    EXPECT_EQ(fields[0]->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(fields[1]->getAnchorPoint(), Vec2(1, 0));
    // Fields after the first are anchored at their right edge, so field i ends at (i + 1) x step:
    // about 406.7 here and 610 for the last.
    EXPECT_FLOAT_EQ(fields[1]->getPositionX(), 2 * step);
    EXPECT_FLOAT_EQ(fields[2]->getPositionX(), 3 * step);
    EXPECT_TRUE(row->isCascadeOpacityEnabled());
    EXPECT_EQ(row->getContentSize(), Size(1000, fields[0]->getContentSize().height));

    // In the cell the row starts at the inner left margin: the fields end at 195 + i x step.
    window->setContentHeightAutomatically();
    ASSERT_EQ(row->getParent(), cellOf(window, 0));
    // Subtracting the cell's world position cancels the placement of the board and table, leaving
    // the field's offset within its cell.
    EXPECT_FLOAT_EQ(fields[0]->convertToWorldSpace(Vec2()).x -
                        cellOf(window, 0)->convertToWorldSpace(Vec2()).x,
                    195);
    EXPECT_NEAR(row->getPositionX() + fields[1]->getPositionX(), 195 + 2 * step, 1e-3);
    // 195 + 610 = 805, the inner edge of the right margin.
    EXPECT_NEAR(row->getPositionX() + fields[2]->getPositionX(), 805, 1e-3);
}

TEST_F(ResultWindowTest, CsvTextSkipsEmptyLinesAndFieldsAndLogsALineWithoutFields) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::size_t> fieldsPerRow;
        int logged;
    };
    const Case cases[] = {
        {"two commas in a row skip the empty field", "a,,b", {2}, 0},
        {"an empty line between two lines", "a,1\n\nb,2", {2, 2}, 0},
        {"lines ended the DOS way", "a,1\r\n\r\nb,2,3\r\n", {2, 3}, 0},
        {"leading and trailing commas", ",a,b,", {2}, 0},
        {"no text", "", {}, 0},
        {"a line of commas only is an empty row", "a,1\n,,,\nb,2", {2, 0, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own board and log capture, so rows and messages do not carry over.
        ResultWindow* window = ResultWindow::create(1051, 400);
        ASSERT_NE(window, nullptr);
        test_support::LogCapture log(engine::LogPriority::Warn);
        window->addCellbyCSV(c.text);
        // A fatal check, because the loop below indexes rows by the expected count.
        ASSERT_EQ(window->getNumberOfRows(), static_cast<long>(c.fieldsPerRow.size()));
        for (std::size_t i = 0; i < c.fieldsPerRow.size(); ++i) {
            Node* row = window->getMainNode(static_cast<long>(i));
            EXPECT_EQ(row->getChildrenCount(), c.fieldsPerRow[i]) << "row " << i;
            for (Node* child : row->getChildren()) {
                const std::string& text = dynamic_cast<engine::Label*>(child)->getString();
                // Finding no carriage return shows that DOS line ends do not stick to a line's
                // last field.
                EXPECT_EQ(text.find_first_of(",\r\n"), std::string::npos) << text;
            }
            // A line of commas still takes a row index, unlike an empty line, so the following
            // line becomes row 2.
            if (c.fieldsPerRow[i] == 0) {
                EXPECT_EQ(row->getContentSize().height, 0);
            }
        }
        EXPECT_EQ(log.count("ResultWindow: no fields"), c.logged);
    }
}

} // namespace
