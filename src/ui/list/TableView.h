#pragma once

#include "ui/list/ScrollView.h"
#include "ui/list/TableViewCell.h"

#include <cstdint>
#include <set>
#include <vector>

class TableView;

// Supplies the rows of a list view. Not owned by the list view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of row `index`; its height counts for vertical lists, its width for horizontal.
    virtual engine::Size tableCellSizeForIndex(TableView* table, long index) = 0;
    // A cell for row `index`, new (autoreleased) or taken from `table->dequeueCell()`; the list
    // view places it and sets its index.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long index) = 0;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
};

// Hears the touches on a list view's rows. Not owned by the list view.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A row was tapped: the finger went down on it, moved less than the drag threshold and
    // lifted inside the list view.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    // A finger went down on the row.
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) = 0;
    // The highlight ends (lift, drag, second finger or cancel).
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) = 0;
    // The cell is about to leave the visible rows and be recycled.
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

// A scroll view that shows a long list of rows while keeping only the visible ones alive as
// nodes. Rows come from a TableViewDataSource; cells that scroll out of sight go to a free list
// and come back to the data source through `dequeueCell()`. Row starts along the scrolling axis
// are precomputed, so finding the row at an offset is a binary search. Touches on a row reach
// the TableViewDelegate as highlight, unhighlight and touched. The popup windows are the data
// source and delegate of their list views. Main thread only.
class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder : std::int32_t { TopDown = 0, BottomUp = 1 };

    // Autoreleased; null when allocation fails. The data source is not owned.
    static TableView* create(TableViewDataSource* dataSource, const engine::Size& size);
    static TableView* create(TableViewDataSource* dataSource, const engine::Size& size,
                             engine::Node* container);
    // No data source, zero size.
    static TableView* create();
    ~TableView() override;

    bool initWithViewSize(const engine::Size& viewSize, engine::Node* container = nullptr) override;

    // `TopDown` puts row 0 at the top (container aligned left and top), `BottomUp` at the bottom
    // (right and bottom). Reloads the rows when any is shown.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return vordering; }

    void setDataSource(TableViewDataSource* source) { dataSource = source; }
    TableViewDataSource* getDataSource() const { return dataSource; } // not owned
    void setDelegate(TableViewDelegate* delegate) { tableViewDelegate = delegate; }
    TableViewDelegate* getDelegate() const { return tableViewDelegate; } // not owned

    // Recycles every cell, asks the data source for the rows again and shows row 0's end of the
    // list.
    void reloadData();
    // The cell showing row `index`, or null.
    TableViewCell* cellAtIndex(long index);
    // Asks the data source for row `index`'s cell again.
    void updateCellAtIndex(long index);
    // The data source has gained row `index` (the rows from there on moved one down) or lost it
    // (the later rows moved one up); call after changing it. The shown cells follow their rows,
    // the content offset stays, and rows that come into sight get cells.
    void insertCellAtIndex(long index);
    void removeCellAtIndex(long index);
    // The oldest recycled cell (autoreleased), or null when none is free.
    TableViewCell* dequeueCell();
    // Rows that have a cell now.
    const std::set<long>& getIndices() const { return indices; }
    // Cells in the container, and recycled cells (for inspection).
    const std::vector<TableViewCell*>& getCellsUsed() const { return cellsUsed; }
    std::size_t getFreedCellCount() const { return cellsFreed.size(); }
    // The highlighted cell under the finger, or null. Not owned.
    TableViewCell* getTouchedCell() const { return touchedCell; }

    // Keeps the visible rows alive after every offset change.
    void scrollViewDidScroll(ScrollView* view) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Row lookup and placement along the scrolling axis. The single-underscore forms take the
    // fill order into account; the double-underscore forms work in row-start space.
    virtual long __indexFromOffset(engine::Vec2 offset);
    virtual long _indexFromOffset(engine::Vec2 offset);
    virtual engine::Vec2 __offsetFromIndex(long index);
    virtual engine::Vec2 _offsetFromIndex(long index);
    virtual void _updateCellPositions();
    virtual void _updateContentSize();

protected:
    TableView() = default;

    void _addCellIfNecessary(TableViewCell* cell);
    void _moveCellOutOfSight(TableViewCell* cell);
    void _setIndexForCell(long index, TableViewCell* cell);
    // The data source's row count (0 without one or for a negative answer).
    long numberOfCells();
    // Rows that have a computed position, and the rows both agree on.
    long positionedRows() const;
    long rowCount();
    // Row `index`'s length along the scrolling axis.
    float rowLength(long index);
    // Puts every used cell at its row's place and rebuilds the index set from them.
    void placeUsedCells();

    TableViewCell* touchedCell = nullptr; // not owned
    VerticalFillOrder vordering = VerticalFillOrder::BottomUp;
    std::set<long> indices;
    std::vector<float> cellsPositions;         // count + 1 row starts; the last is the total length
    std::vector<TableViewCell*> cellsUsed;     // one reference each
    std::vector<TableViewCell*> cellsFreed;    // one reference each, oldest first
    TableViewDataSource* dataSource = nullptr; // not owned
    TableViewDelegate* tableViewDelegate = nullptr; // not owned
    std::int32_t oldDirection = -1; // the direction the offset was last reset for; -1 forces it
    bool isUsedCellsDirty = false;
};
