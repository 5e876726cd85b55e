/*
 * Drives a list view with touches, wheel turns and direct calls, and compares its live cells with
 * a row model. `Rows` is both data source and delegate: the table pulls the row count, sizes and
 * cells from it, and reports touches and recycling back into its log and counters. Where a test
 * changes rows under an existing table, it edits `rows` first and then tells the table, because
 * the table reads the model again during that call. `makeTable` puts a filled table on stage and
 * zeroes the counters, and `expectCellsMatchRows` checks cells against the model. The touch tests
 * start from a 20-row top-down table.
 */
#include "ui/list/TableView.h"

#include "ListTestFixture.h"
#include "engine/events/Touch.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Node;
using list_test::Size;
using list_test::Vec2;
using Order = TableView::VerticalFillOrder;

// Rows of given heights, each showing an id (its cell's tag), made from recycled cells where
// there are any; the delegate calls go into `log` as "highlight:3", "touched:3", ...
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // There is no range check here, so the table must ask only for indices from 0 up to the row
    // count.
    Size tableCellSizeForIndex(TableView*, long index) override {
        return Size(300, heights[static_cast<std::size_t>(index)]);
    }
    // `dequeueCell` gives null when no cell is free for reuse, and only then is one created and
    // counted. Tag and size are set on both paths, since a reused cell still carries those of the
    // row it showed before.
    TableViewCell* tableCellAtIndex(TableView* table, long index) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
        }
        cell->setTag(ids[static_cast<std::size_t>(index)]);
        cell->setContentSize(tableCellSizeForIndex(table, index));
        return cell;
    }
    // The count comes from `ids` and the sizes from `heights`, so both vectors must keep the same
    // length; `fill`, `insert` and `erase` change them together.
    long numberOfCellsInTableView(TableView*) override { return static_cast<long>(ids.size()); }

    void tableCellTouched(TableView*, TableViewCell* cell) override { note("touched", cell); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { note("highlight", cell); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        note("unhighlight", cell);
    }
    // Counted and not logged, so recycling does not disturb the exact strings that the touch tests
    // expect from `heard`.
    void tableCellWillRecycle(TableView*, TableViewCell*) override { ++recycled; }

    // Ids start equal to the indices, so a cell's tag names its row until `insert` or `erase`
    // shifts them.
    void fill(int count, float height) {
        heights.assign(static_cast<std::size_t>(count), height);
        ids.clear();
        for (int i = 0; i < count; ++i) {
            ids.push_back(i);
        }
    }
    void insert(long index, int id, float height) {
        heights.insert(heights.begin() + index, height);
        ids.insert(ids.begin() + index, id);
    }
    void erase(long index) {
        heights.erase(heights.begin() + index);
        ids.erase(ids.begin() + index);
    }
    // What was heard since the last call, space-separated.
    std::string heard() {
        std::string joined;
        for (const std::string& entry : log) {
            joined += (joined.empty() ? "" : " ") + entry;
        }
        // Emptying the log makes the next call report only newer events, which lets a test check
        // each step of a gesture by itself.
        log.clear();
        return joined;
    }

    std::vector<float> heights;
    std::vector<int> ids;
    int created = 0;
    int recycled = 0;
    std::vector<std::string> log;

private:
    // Logs the cell's row index, not its tag, so the cell must still hold its index when the
    // delegate is called.
    void note(const char* what, TableViewCell* cell) {
        log.push_back(std::string(what) + ":" + std::to_string(cell->getIdx()));
    }
};

// A list view of 300 x 400 at scene (100, 200) over `rows`.
class TableViewTest : public list_test::ListTestFixture {
protected:
    // The model is filled before the table is created because the table reads it from then on. A
    // new table is bottom-up, so the reload comes after the order is set and lays the rows out for
    // it.
    TableView* makeTable(Order order, int count, float height = 50) {
        rows.fill(count, height);
        TableView* made = TableView::create(&rows, Size(300, 400));
        made->setPosition(100, 200);
        made->setVerticalFillOrder(order);
        made->setDelegate(&rows);
        made->reloadData();
        scene->addChild(made);
        step();
        // The cells of the first fill are not counted, so later values show what the test's own
        // steps caused.
        rows.created = 0;
        rows.recycled = 0;
        return made;
    }

    // Every shown cell sits at its row's place and shows that row; the shown rows are exactly
    // those that meet the view (the list's border rows may have a cell too).
    void expectCellsMatchRows(TableView* table) {
        std::vector<long> shown;
        for (TableViewCell* cell : table->getCellsUsed()) {
            SCOPED_TRACE("row " + std::to_string(cell->getIdx()));
            // These two checks must stop the helper before the index is used on `ids`. They end
            // only this helper, and the calling test goes on.
            ASSERT_GE(cell->getIdx(), 0);
            ASSERT_LT(cell->getIdx(), static_cast<long>(rows.ids.size()));
            EXPECT_EQ(cell->getTag(), rows.ids[static_cast<std::size_t>(cell->getIdx())]);
            EXPECT_EQ(cell->getPosition(), table->_offsetFromIndex(cell->getIdx()));
            EXPECT_EQ(cell->getParent(), table->getContainer());
            EXPECT_TRUE(table->isNodeVisible(cell));
            shown.push_back(cell->getIdx());
        }
        EXPECT_EQ(std::set<long>(shown.begin(), shown.end()), table->getIndices());
        for (long i = 0; i < static_cast<long>(rows.ids.size()); ++i) {
            const engine::Rect box(table->_offsetFromIndex(i),
                                   Size(300, rows.heights[static_cast<std::size_t>(i)]));
            const Vec2 offset = table->getContentOffset();
            // The offset is the container's position in the view, so its negative is the view's
            // corner in container coordinates: an offset of -600 means that the view covers 600 to
            // 1000.
            const engine::Rect shownPart(-offset.x, -offset.y, 300, 400);
            // Rows that overlap the view (not merely touch it) must have a cell.
            if (box.getMaxY() > shownPart.getMinY() && box.getMinY() < shownPart.getMaxY()) {
                EXPECT_NE(table->cellAtIndex(i), nullptr) << "row " << i << " has no cell";
            }
        }
    }

    // The scene point at the middle of row `index`'s cell.
    static Vec2 middleOf(TableView* table, long index) {
        // The function returns a value, so it cannot use ASSERT_NE. A missing cell is recorded as
        // a failure and the origin is returned.
        TableViewCell* cell = table->cellAtIndex(index);
        EXPECT_NE(cell, nullptr);
        if (!cell) {
            return {};
        }
        const engine::Rect box = cell->getBoundingBox();
        return table->getContainer()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    }

    Rows rows;
};

TEST_F(TableViewTest, RowStartsAreSummedAndTheRowAtAnOffsetIsFoundAtItsEdges) {
    rows.heights = {10, 20, 30};
    rows.ids = {0, 1, 2};
    TableView* table = TableView::create(&rows, Size(300, 400));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getVerticalFillOrder(), Order::BottomUp);
    EXPECT_EQ(table->getDirection(), ScrollView::Direction::Vertical);
    // Row 1 starts after 10, row 2 after 10 + 20 = 30, and the container ends at 60.
    EXPECT_EQ(table->__offsetFromIndex(1), Vec2(0, 10));
    EXPECT_EQ(table->__offsetFromIndex(2), Vec2(0, 30));
    EXPECT_EQ(table->getContainerSize(), Size(300, 60));

    struct Case {
        float y;
        long row;
    };
    // A border belongs to the row the search meets first (the middle one is tried first).
    const Case cases[] = {{0, 0},  {5, 0},  {9.9f, 0}, {10, 1},     {29.9f, 1},
                          {30, 1}, {31, 2}, {60, 2},   {-0.1f, -1}, {60.1f, -1}};
    // At 30 the middle row, spanning 10 to 30, is tried first and wins over row 2. The far edge 60
    // still belongs to row 2, while 60.1 lies outside and gives -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(table->__indexFromOffset(Vec2(0, c.y)), c.row);
    }
    // Top-down, offsets count from the container's top.
    table->setVerticalFillOrder(Order::TopDown);
    // The container is 60 high, so y 60 is 0 from the top and falls in row 0, while y 5 is 55 from
    // the top and falls in row 2. Row 0 is placed by its bottom edge, at 60 - 10 = 50.
    EXPECT_EQ(table->_indexFromOffset(Vec2(0, 60)), 0);
    EXPECT_EQ(table->_indexFromOffset(Vec2(0, 5)), 2);
    EXPECT_EQ(table->_offsetFromIndex(0), Vec2(0, 50));

    rows.heights.clear();
    rows.ids.clear();
    table->reloadData();
    EXPECT_EQ(table->__indexFromOffset(Vec2(0, 0)), TableViewCell::InvalidIndex);
    EXPECT_EQ(table->getContainerSize(), Size(0, 0));
    EXPECT_TRUE(table->getCellsUsed().empty());
}

TEST_F(TableViewTest, AShortTopDownListShowsEveryRowFromTheTopAndRecyclesNothing) {
    TableView* table = makeTable(Order::TopDown, 3);
    EXPECT_EQ(table->getIndices(), (std::set<long>{0, 1, 2}));
    // Row 0's top edge is the view's top edge (scene y 600).
    const engine::Rect first = table->cellAtIndex(0)->getBoundingBox();
    EXPECT_EQ(table->getContainer()->convertToWorldSpace(Vec2(0, first.getMaxY())).y, 600);

    const Vec2 at = drag(Vec2(250, 500), Vec2(0, -30), 5);
    end(at);
    // The cap makes a spring-back that never settles fail the next check instead of hanging the
    // test.
    for (int frames = 0; frames < 600 && table->isAutoScrolling(); ++frames) {
        step();
    }
    EXPECT_FALSE(table->isAutoScrolling());
    EXPECT_EQ(table->getIndices(), (std::set<long>{0, 1, 2}));
    EXPECT_EQ(rows.recycled, 0);
    EXPECT_EQ(rows.created, 0);
}

TEST_F(TableViewTest, ABottomUpListPutsRowZeroAtTheBottom) {
    TableView* table = makeTable(Order::BottomUp, 20);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    expectCellsMatchRows(table);
}

TEST_F(TableViewTest, ReloadingATopDownListShowsRowZeroAtTheTopWhateverTheOffset) {
    TableView* table = makeTable(Order::TopDown, 40);
    const float top = table->getContentOffset().y;
    EXPECT_EQ(top, table->minContainerOffset().y);
    // Forty rows are 2000 high, so the top offset is 400 - 2000 = -1600. Adding 700 gives -900:
    // the view covers 900 to 1300, far from row 0 at 1950 to 2000.
    table->setContentOffset(Vec2(0, top + 700));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    table->reloadData();
    EXPECT_EQ(table->getContentOffset().y, top);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    expectCellsMatchRows(table);
}

// Scrolling through a long list keeps only the rows that show alive, and reuses their cells.
TEST_F(TableViewTest, ScrollingALongListKeepsOnlyTheVisibleRowsAndReusesTheirCells) {
    // Eight rows fill the view; a row that only touches its edge has a cell too, so up to ten
    // are alive when both edges fall on row borders.
    TableView* table = makeTable(Order::TopDown, 1000);
    // Rows 0 to 7 fill the view and row 8 touches its lower edge; at the list's top there is no
    // row above to add a tenth.
    EXPECT_EQ(table->getCellsUsed().size(), 9u);
    // Strokes upwards, each lifted after a pause (no inertia): 40 x 361 units.
    for (int stroke = 0; stroke < 40; ++stroke) {
        // A stroke runs from about y 210 to 571, so the finger stays inside the list, which spans
        // 200 to 600.
        Vec2 at(250, 210 + static_cast<float>(stroke % 3));
        begin(at);
        for (int i = 0; i < 19; ++i) {
            at += Vec2(0, 19);
            move(at, 40);
            ASSERT_LE(table->getCellsUsed().size(), 10u);
        }
        end(at, 600);
    }
    // 40 strokes of 361 units: some 290 rows scrolled by.
    EXPECT_GT(table->getContentOffset().y - table->minContainerOffset().y, 14000);
    expectCellsMatchRows(table);
    // The nine cells of the first fill were made before the counter was zeroed, so almost all of
    // the rows scrolled in must be shown by reused cells.
    EXPECT_LE(rows.created, 2);
    EXPECT_GT(rows.recycled, 280);
    EXPECT_LE(table->getFreedCellCount(), 2u);
}

TEST_F(TableViewTest, UpdatingARowAsksForItsCellAgainAndIgnoresRowsThatDoNotExist) {
    TableView* table = makeTable(Order::TopDown, 5);
    const std::set<long> before = table->getIndices();
    // One before the first row, the row count itself and one past it.
    for (long index : {-1L, 5L, 6L}) {
        SCOPED_TRACE(index);
        table->updateCellAtIndex(index);
        EXPECT_EQ(table->getIndices(), before);
        EXPECT_EQ(table->getCellsUsed().size(), 5u);
    }
    // Changing the model alone leaves the shown cell as it was; the update call is what fetches
    // the new tag.
    rows.ids[2] = 42;
    table->updateCellAtIndex(2);
    EXPECT_EQ(table->cellAtIndex(2)->getTag(), 42);
    EXPECT_EQ(table->getCellsUsed().size(), 5u);
    expectCellsMatchRows(table);
}

TEST_F(TableViewTest, InsertedAndRemovedRowsMoveTheShownCellsAndKeepTheOffset) {
    struct Case {
        const char* name;
        bool insert;
        long index;
    };
    // The view shows rows 10..17 (of 30, 50 high, top-down) before each change.
    const Case cases[] = {
        {"insert a shown row", true, 12},          {"insert above the shown rows", true, 2},
        {"insert below the shown rows", true, 25}, {"remove a shown row", false, 12},
        {"remove above the shown rows", false, 2}, {"remove the first shown row", false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableView* table = makeTable(Order::TopDown, 30);
        // The container is 1500 high and its top offset is -1100, so this gives -600. The view
        // covers 600 to 1000, and row 10 spans 950 to 1000.
        table->setContentOffset(Vec2(0, table->minContainerOffset().y + 500));
        expectCellsMatchRows(table);
        const Vec2 offset = table->getContentOffset();
        if (c.insert) {
            // Id 100 is not among the ids 0 to 29, so a cell left showing the wrong row fails the
            // tag check.
            rows.insert(c.index, 100, 50);
            table->insertCellAtIndex(c.index);
        } else {
            rows.erase(c.index);
            table->removeCellAtIndex(c.index);
        }
        // The offset stays while the container's height changes, so the shown rows shift by one.
        // After an insert the container is 1550 high and row 11 is at the view's top; after a
        // removal it is 1450 high and row 9 is there.
        EXPECT_EQ(table->getContentOffset(), offset);
        EXPECT_EQ(table->getContainerSize().height, 50.0f * static_cast<float>(rows.ids.size()));
        expectCellsMatchRows(table);
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, RemovingTheLastRowTakesItsCellAway) {
    TableView* table = makeTable(Order::TopDown, 3);
    rows.erase(2);
    table->removeCellAtIndex(2);
    EXPECT_EQ(table->getIndices(), (std::set<long>{0, 1}));
    rows.erase(1);
    table->removeCellAtIndex(1);
    rows.erase(0);
    table->removeCellAtIndex(0);
    EXPECT_TRUE(table->getCellsUsed().empty());
    EXPECT_EQ(table->getContainerSize(), Size(0, 0));
}

// --- Touches -------------------------------------------------------------------------------

class TableViewTouchTest : public TableViewTest {
protected:
    void SetUp() override {
        TableViewTest::SetUp();
        table = makeTable(Order::TopDown, 20);
    }
    TableView* table = nullptr; // retained by the scene
};

TEST_F(TableViewTouchTest, ATapHighlightsTheRowAtOnceAndReportsItWhenTheFingerLifts) {
    const Vec2 at = middleOf(table, 2);
    begin(at);
    EXPECT_EQ(rows.heard(), "highlight:2"); // before any frame
    EXPECT_EQ(table->getTouchedCell(), table->cellAtIndex(2));
    move(at + Vec2(0, 3));
    EXPECT_EQ(rows.heard(), "");
    end(at + Vec2(0, 3));
    EXPECT_EQ(rows.heard(), "unhighlight:2 touched:2");
    EXPECT_EQ(table->getTouchedCell(), nullptr);
}

TEST_F(TableViewTouchTest, AFingerLiftedOutsideTheListOnlyUnhighlights) {
    const Vec2 nearTop(250, 598); // row 0, two units below the list's top edge
    begin(nearTop);
    EXPECT_EQ(rows.heard(), "highlight:0");
    // The finger moved five units, which is too little for a drag, so it is the place of the lift,
    // above the top edge at 600, that prevents the tap.
    end(Vec2(250, 603));
    EXPECT_EQ(rows.heard(), "unhighlight:0");
}

TEST_F(TableViewTouchTest, ADragBeyondTheThresholdUnhighlightsAndReportsNoTap) {
    const Vec2 at = middleOf(table, 3);
    begin(at);
    // Five units still count as a tap and ten as a drag, so the threshold lies between them.
    move(at + Vec2(0, 5));
    EXPECT_EQ(rows.heard(), "highlight:3");
    move(at + Vec2(0, 10));
    EXPECT_EQ(rows.heard(), "unhighlight:3");
    end(at + Vec2(0, 10));
    EXPECT_EQ(rows.heard(), "");
}

TEST_F(TableViewTouchTest, ASecondFingerUnhighlightsTheFirstFingersRow) {
    begin(middleOf(table, 1), 1);
    begin(middleOf(table, 4), 2);
    EXPECT_EQ(rows.heard(), "highlight:1 unhighlight:1");
    end(middleOf(table, 1), 10, 1);
    end(middleOf(table, 4), 10, 2);
    EXPECT_EQ(rows.heard(), "");
}

TEST_F(TableViewTouchTest, ACancelledTouchUnhighlightsAndIsNoTap) {
    const Vec2 at = middleOf(table, 2);
    begin(at);
    cancel(at);
    EXPECT_EQ(rows.heard(), "highlight:2 unhighlight:2");
}

TEST_F(TableViewTouchTest, AHighlightedRowThatScrollsAwayIsUnhighlightedAndNotTapped) {
    const Vec2 at = middleOf(table, 0);
    begin(at);
    table->setContentOffset(table->getContentOffset() + Vec2(0, 400));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->getTouchedCell(), nullptr);
    // The finger lifts where it went down, but the scroll by eight rows has put row 8 there;
    // neither row may be reported.
    end(at);
    EXPECT_EQ(rows.heard(), "highlight:0 unhighlight:0");
}

TEST_F(TableViewTouchTest, ATouchBelowTheRowsIsClaimedWithoutAHighlight) {
    // The table from `SetUp` must leave the scene first, as the new one takes the same place and
    // refills the same `rows`.
    table->removeFromParent();
    table = makeTable(Order::TopDown, 3); // rows fill scene y 450..600
    begin(Vec2(250, 300));
    EXPECT_EQ(table->getTouches().size(), 1u);
    end(Vec2(250, 300));
    EXPECT_EQ(rows.heard(), "");
}

TEST_F(TableViewTouchTest, HiddenListsRefuseTouchesAndIgnoreTheirEnds) {
    engine::Touch finger;
    finger.setTouchInfo(7, middleOf(table, 2), Vec2());
    scene->setVisible(false);
    EXPECT_FALSE(table->onTouchBegan(&finger, nullptr));
    scene->setVisible(true);
    table->setVisible(false);
    EXPECT_FALSE(table->onTouchBegan(&finger, nullptr));
    EXPECT_EQ(rows.heard(), "");

    table->setVisible(true);
    ASSERT_TRUE(table->onTouchBegan(&finger, nullptr));
    EXPECT_EQ(rows.heard(), "highlight:2");
    // Hiding the list in mid-touch makes it ignore the end: nothing is logged, and the touched
    // cell stays set.
    table->setVisible(false);
    table->onTouchEnded(&finger, nullptr);
    EXPECT_EQ(rows.heard(), "");
    EXPECT_EQ(table->getTouchedCell(), table->cellAtIndex(2));
}

TEST_F(TableViewTouchTest, TheWheelScrollsTheListAndItsRowsFollow) {
    const float top = table->getContentOffset().y;
    const Vec2 screen = toScreen(Vec2(250, 400));
    for (int i = 0; i < 10; ++i) {
        // Each step of -1 moves the offset by 40, so ten of them scroll 400, or eight rows.
        view->handleMouseScroll(screen.x, screen.y, 0, -1);
    }
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top + 400);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    expectCellsMatchRows(table);
}

} // namespace
