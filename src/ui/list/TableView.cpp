/*
 * Shows a list of rows while holding nodes just for those in view. Row lengths from the data
 * source become running start positions, which set the container's size and let a binary search
 * find the rows at the view's two ends. Offset changes arrive in scrollViewDidScroll, which
 * recycles cells that left the visible range and requests cells for rows that entered it. A change
 * of rows must update positions first, then content size, then cell places, because each step
 * reads the result of the one before. The touch handlers turn a press on a row into highlight,
 * unhighlight and tap calls.
 */
#include "ui/list/TableView.h"

#include "engine/events/Touch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <utility>

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size) {
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    TableView* table =
        engine::createAutoreleased(new (std::nothrow) TableView(), [&](TableView* view) {
            // Initialisation runs before the data source is set, so it sees a list of zero rows;
            // the layout is computed once afterwards.
            return view->initWithViewSize(size, container);
        });
    if (table) {
        table->setDataSource(dataSource);
        // Positions come first because the content size is read from their last entry. The size
        // update then resets the offset, since `oldDirection` is still -1, and that brings in the
        // first cells.
        table->_updateCellPositions();
        table->_updateContentSize();
    }
    return table;
}

TableView* TableView::create() {
    return create(nullptr, Size(), nullptr);
}

TableView::~TableView() {
    for (TableViewCell* cell : cellsUsed) {
        cell->release();
    }
    for (TableViewCell* cell : cellsFreed) {
        cell->release();
    }
}

bool TableView::initWithViewSize(const Size& viewSize, Node* containerNode) {
    if (!ScrollView::initWithViewSize(viewSize, containerNode)) {
        return false;
    }
    indices.clear();
    setContainerHPos(HPos::Right);
    setContainerVPos(VPos::Bottom);
    oldDirection = -1;
    vordering = VerticalFillOrder::BottomUp;
    setDirection(Direction::Vertical);
    // The list is its own scroll delegate, which is how offset changes reach
    // `scrollViewDidScroll`. The qualified name is needed because TableView's own `setDelegate`
    // hides the base one and takes a TableViewDelegate.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == VerticalFillOrder::BottomUp) {
        setContainerHPos(HPos::Right);
        setContainerVPos(VPos::Bottom);
    } else {
        setContainerHPos(HPos::Left);
        setContainerVPos(VPos::Top);
    }
    // Forces the next content size update to move the offset to row 0's end, which lies at the
    // other side after a change of order. With no cells shown, that waits for a later update.
    oldDirection = -1;
    vordering = order;
    if (!cellsUsed.empty()) {
        reloadData();
    }
}

long TableView::numberOfCells() {
    const long count = dataSource ? dataSource->numberOfCellsInTableView(this) : 0;
    return std::max(count, 0L);
}

// The last entry is the total length and not a row, so four entries mean three rows.
long TableView::positionedRows() const {
    return cellsPositions.empty() ? 0 : static_cast<long>(cellsPositions.size()) - 1;
}

// Taking the smaller count keeps lookups inside both the data source and the computed positions:
// with 12 rows in the source and positions for 10, it gives 10.
long TableView::rowCount() {
    // Rows the data source added since the positions were computed have no place yet.
    return std::min(numberOfCells(), positionedRows());
}

float TableView::rowLength(long index) {
    if (!dataSource) {
        return 0;
    }
    const Size size = dataSource->tableCellSizeForIndex(this, index);
    return getDirection() == Direction::Horizontal ? size.width : size.height;
}

// --- Positions -----------------------------------------------------------------------------

void TableView::_updateCellPositions() {
    // Running sum of row lengths: rows of 50, 30 and 20 give 0, 50, 80, 100. Row i spans entries i
    // and i + 1, so the extra entry closes the last row. An empty list keeps a single entry of 0.
    const long count = numberOfCells();
    cellsPositions.resize(static_cast<std::size_t>(count) + 1, 0.0f);
    if (count > 0) {
        float position = 0;
        for (long i = 0; i < count; ++i) {
            cellsPositions[static_cast<std::size_t>(i)] = position;
            position += rowLength(i);
        }
        cellsPositions[static_cast<std::size_t>(count)] = position;
    }
}

void TableView::_updateContentSize() {
    // Along the scrolling axis the container is as long as all rows together, across it as wide or
    // high as the view. Without rows the size stays zero.
    Size size;
    const long count = positionedRows();
    const Size view = getViewSize();
    if (count >= 1) {
        const float total = cellsPositions[static_cast<std::size_t>(count)];
        size = getDirection() == Direction::Horizontal ? Size(total, view.height)
                                                       : Size(view.width, total);
    }
    if (isAutoScrolling() && vordering == VerticalFillOrder::TopDown) {
        // A running scroll keeps its place relative to the top rows.
        const Size old = getContainerSize();
        // Must run before the new size is set, as it needs the old one. If the height grows from
        // 500 to 550, a start of -100 becomes -150, and the container's top edge stays at 400.
        autoScrollStartPosition += Vec2(old.width - size.width, old.height - size.height);
    }
    setContainerSize(size);

    const auto current = static_cast<std::int32_t>(getDirection());
    // The offset is reset just when the direction changed or a reset was forced with -1. Inserting
    // or removing a row leaves `oldDirection` alone, so the list keeps its place.
    if (oldDirection != current) {
        if (getDirection() == Direction::Horizontal) {
            setContentOffset(Vec2(0, 0));
        } else if (vordering == VerticalFillOrder::TopDown) {
            // Row 0 is at the container's top here, so the lowest offset shows it: a container 500
            // high in a view of 200, unscaled and without margins, sits at -300.
            setContentOffset(Vec2(0, minContainerOffset().y));
        } else {
            setContentOffset(Vec2(0, 0));
        }
        oldDirection = current;
    }
}

Vec2 TableView::__offsetFromIndex(long index) {
    // An index equal to the row count passes and gives the total length; anything outside gives
    // the zero point.
    if (index < 0 || index > positionedRows()) {
        return Vec2();
    }
    const float start = cellsPositions[static_cast<std::size_t>(index)];
    return getDirection() == Direction::Horizontal ? Vec2(start, 0) : Vec2(0, start);
}

Vec2 TableView::_offsetFromIndex(long index) {
    Vec2 offset = __offsetFromIndex(index);
    if (vordering == VerticalFillOrder::TopDown && dataSource) {
        // Flips the row start into the y of the cell's lower edge, since y grows upwards. With
        // rows of 50, 30 and 20, row 1 starts at 50 and lands at 100 - 50 - 30 = 20, covering 20
        // to 50.
        offset.y = getContainerSize().height - offset.y -
                   dataSource->tableCellSizeForIndex(this, index).height;
    }
    return offset;
}

long TableView::_indexFromOffset(Vec2 offset) {
    if (vordering == VerticalFillOrder::TopDown) {
        // The same flip for a point: in a container 100 high, y = 30 becomes 70, which falls in
        // the row from 50 to 80.
        offset.y = getContainerSize().height - offset.y;
    }
    return __indexFromOffset(offset);
}

long TableView::__indexFromOffset(Vec2 offset) {
    long low = 0;
    long high = positionedRows() - 1;
    const float search = getDirection() == Direction::Horizontal ? offset.x : offset.y;
    while (high >= low) {
        const long mid = low + (high - low) / 2;
        const float rowStart = cellsPositions[static_cast<std::size_t>(mid)];
        const float rowEnd = cellsPositions[static_cast<std::size_t>(mid) + 1];
        // Both ends count as inside, so a point on a shared border goes to whichever row is probed
        // first. With starts 0, 50, 80 and total 100, a search for 80 probes row 1 first and
        // returns it. Points before the first row or past the last end in `InvalidIndex`.
        if (search >= rowStart && search <= rowEnd) {
            return mid;
        }
        if (search < rowStart) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return TableViewCell::InvalidIndex;
}

// --- Cells ---------------------------------------------------------------------------------

void TableView::scrollViewDidScroll(ScrollView* /*view*/) {
    const long count = rowCount();
    if (count == 0) {
        return;
    }
    // New cells are appended in the order they were requested, but the recycling loops below take
    // from the front and back and so need the cells in row order.
    if (isUsedCellsDirty) {
        isUsedCellsDirty = false;
        std::sort(cellsUsed.begin(), cellsUsed.end(),
                  [](const TableViewCell* a, const TableViewCell* b) {
                      return a->getIdx() < b->getIdx();
                  });
    }
    if (tableViewDelegate) {
        tableViewDelegate->scrollViewDidScroll(this);
    }

    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    const float scaleX = getContainer()->getScaleX();
    const float scaleY = getContainer()->getScaleY();
    Vec2 startPoint;
    Vec2 endPoint;
    // The view's corners in container space, with the start point at the end nearer row 0.
    // Unscaled, offset -300, a view of 200 and a container of 500 give y from 500 down to 300,
    // which the flip turns into row positions 0 to 200.
    if (vordering == VerticalFillOrder::TopDown) {
        startPoint = Vec2(-offset.x, -offset.y + view.height / scaleY);
        endPoint = Vec2(-offset.x + view.width / scaleX, -offset.y);
    } else {
        startPoint = Vec2(-offset.x, -offset.y);
        endPoint = Vec2(-offset.x + view.width / scaleX, -offset.y + view.height / scaleY);
    }
    long startIdx = _indexFromOffset(startPoint);
    long endIdx = _indexFromOffset(endPoint);
    if (startIdx == TableViewCell::InvalidIndex && endIdx == TableViewCell::InvalidIndex) {
        // A list shorter than the view shows whole; otherwise the view shows none of it.
        const float length =
            std::fabs(cellsPositions[0] - cellsPositions[static_cast<std::size_t>(count)]);
        if (length < view.width || length < view.height) {
            startIdx = 0;
            endIdx = count - 1;
        }
    } else {
        // One end lies beyond the rows, as when the list is pulled past its edge; the range then
        // runs to the first or last row.
        if (startIdx == TableViewCell::InvalidIndex) {
            startIdx = 0;
        }
        if (endIdx == TableViewCell::InvalidIndex) {
            endIdx = count - 1;
        }
    }

    // Recycling comes before filling, so a cell that has just left can serve a row that enters.
    // Scrolling from rows 3-7 to 4-8 frees row 3's cell and requests row 8 alone, as the others
    // are still in `indices`.
    while (!cellsUsed.empty() && cellsUsed.front()->getIdx() < startIdx) {
        _moveCellOutOfSight(cellsUsed.front());
    }
    while (!cellsUsed.empty() && cellsUsed.back()->getIdx() <= std::max(count - 1, 0L) &&
           cellsUsed.back()->getIdx() > endIdx) {
        _moveCellOutOfSight(cellsUsed.back());
    }
    for (long i = startIdx; i <= endIdx && i != TableViewCell::InvalidIndex; ++i) {
        if (indices.count(i) == 0) {
            updateCellAtIndex(i);
        }
    }
}

void TableView::updateCellAtIndex(long index) {
    if (index < 0 || index >= rowCount() || !dataSource) {
        return;
    }
    // The old cell is recycled before the request, so the row never has two cells and the data
    // source may get this one back from `dequeueCell`.
    if (TableViewCell* shown = cellAtIndex(index)) {
        _moveCellOutOfSight(shown);
    }
    TableViewCell* cell = dataSource->tableCellAtIndex(this, index);
    // A null answer leaves the row without a cell and out of `indices`, so a later scroll update
    // asks again while the row is in range.
    if (!cell) {
        return;
    }
    _setIndexForCell(index, cell);
    _addCellIfNecessary(cell);
}

void TableView::_setIndexForCell(long index, TableViewCell* cell) {
    // Row offsets name the cell's lower left corner, so the anchor must be there too. The index
    // has to be set before `_addCellIfNecessary`, which records it in `indices`.
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(_offsetFromIndex(index));
    cell->setIdx(index);
}

void TableView::_addCellIfNecessary(TableViewCell* cell) {
    assert(std::find(cellsUsed.begin(), cellsUsed.end(), cell) == cellsUsed.end() &&
           "TableView: the data source handed out a cell that shows another row");
    // Where asserts are compiled out, a cell already in use is not added twice, which would upset
    // the one reference held per entry.
    if (std::find(cellsUsed.begin(), cellsUsed.end(), cell) != cellsUsed.end()) {
        return;
    }
    // A recycled cell handed back without `dequeueCell` leaves the free list now.
    const auto freed = std::find(cellsFreed.begin(), cellsFreed.end(), cell);
    // Retained for `cellsUsed` before the free list's reference is released, so the cell can't be
    // destroyed between the two.
    cell->retain();
    if (freed != cellsFreed.end()) {
        cellsFreed.erase(freed);
        cell->release();
    }
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) {
            cell->removeFromParentAndCleanup(false);
        }
        getContainer()->addChild(cell);
    }
    cellsUsed.push_back(cell);
    indices.insert(cell->getIdx());
    isUsedCellsDirty = true;
}

void TableView::_moveCellOutOfSight(TableViewCell* cell) {
    // Keeps the cell alive through the delegate calls and the move between lists.
    const engine::RefPtr<TableViewCell> keep(cell);
    if (cell == touchedCell) {
        // The row leaves the screen under the finger: its highlight ends with it.
        touchedCell = nullptr;
        if (tableViewDelegate) {
            tableViewDelegate->tableCellUnhighlight(this, cell);
        }
    }
    if (tableViewDelegate) {
        tableViewDelegate->tableCellWillRecycle(this, cell);
    }
    // The free list takes its reference before the used list gives up its own; each list holds one
    // per cell.
    cell->retain();
    cellsFreed.push_back(cell);
    const auto used = std::find(cellsUsed.begin(), cellsUsed.end(), cell);
    if (used != cellsUsed.end()) {
        cellsUsed.erase(used);
        cell->release();
    }
    isUsedCellsDirty = true;
    // Done before `reset()`, so the key erased is the index the cell had while it was shown.
    indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == getContainer()) {
        getContainer()->removeChild(cell, true);
    }
}

TableViewCell* TableView::dequeueCell() {
    if (cellsFreed.empty()) {
        return nullptr;
    }
    TableViewCell* cell = cellsFreed.front();
    cellsFreed.erase(cellsFreed.begin());
    // The caller must return the cell to the list or retain it before the pool is drained;
    // `_addCellIfNecessary` takes a new reference when it comes back.
    cell->autorelease(); // our reference, handed to the pool
    return cell;
}

TableViewCell* TableView::cellAtIndex(long index) {
    // The set rejects rows without a cell quickly. The scan that follows is linear because
    // `cellsUsed` may be out of order between sorts.
    if (indices.count(index) == 0) {
        return nullptr;
    }
    for (TableViewCell* cell : cellsUsed) {
        if (cell->getIdx() == index) {
            return cell;
        }
    }
    return nullptr;
}

void TableView::reloadData() {
    oldDirection = -1;
    if (touchedCell) {
        // Cleared before the call, so a delegate that asks for the touched cell or reloads again
        // does not end the same highlight twice.
        TableViewCell* cell = std::exchange(touchedCell, nullptr);
        if (tableViewDelegate) {
            tableViewDelegate->tableCellUnhighlight(this, cell);
        }
    }
    // Loops over a copy, so a delegate that changes `cellsUsed` during the callback does not
    // invalidate the iteration.
    const std::vector<TableViewCell*> used = cellsUsed;
    for (TableViewCell* cell : used) {
        if (tableViewDelegate) {
            tableViewDelegate->tableCellWillRecycle(this, cell);
        }
        cell->retain();
        cellsFreed.push_back(cell);
        cell->reset();
        if (cell->getParent() == getContainer()) {
            getContainer()->removeChild(cell, true);
        }
    }
    indices.clear();
    for (TableViewCell* cell : used) {
        // Drops the used list's reference; the one taken above for the free list remains.
        cell->release();
    }
    cellsUsed.clear();
    isUsedCellsDirty = false;

    _updateCellPositions();
    _updateContentSize();
    if (rowCount() > 0) {
        scrollViewDidScroll(this);
    }
}

void TableView::placeUsedCells() {
    // The stored indices are stale once rows have shifted, so the set is rebuilt from the cells.
    // Positions and container size must be current, because top-down places are measured from the
    // container's height.
    indices.clear();
    for (TableViewCell* cell : cellsUsed) {
        cell->setPosition(_offsetFromIndex(cell->getIdx()));
        indices.insert(cell->getIdx());
    }
    isUsedCellsDirty = true;
}

void TableView::insertCellAtIndex(long index) {
    const long count = numberOfCells();
    // The count already includes the new row, so a row appended to ten has index 10 and count 11.
    if (index < 0 || count == 0 || index >= count) {
        return;
    }
    // Every row from `index` on is one further down the list now, shown or not.
    for (TableViewCell* cell : cellsUsed) {
        // With rows 3, 4 and 5 shown, inserting at 4 renumbers them 3, 5 and 6; the gap at 4 is
        // filled by the scroll update at the end.
        if (cell->getIdx() >= index) {
            cell->setIdx(cell->getIdx() + 1);
        }
    }
    _updateCellPositions();
    _updateContentSize();
    placeUsedCells();
    // The new row gets its cell when it shows; rows pushed out of sight are recycled.
    scrollViewDidScroll(this);
}

void TableView::removeCellAtIndex(long index) {
    // The data source has dropped the row already: `index` may be its old last row.
    const long count = numberOfCells();
    if (index < 0 || index > count || positionedRows() == 0) {
        return;
    }
    // The removed row's cell goes first; otherwise the next row, moving up one, would share its
    // index.
    if (TableViewCell* cell = cellAtIndex(index)) {
        _moveCellOutOfSight(cell);
    }
    for (TableViewCell* cell : cellsUsed) {
        if (cell->getIdx() > index) {
            cell->setIdx(cell->getIdx() - 1);
        }
    }
    _updateCellPositions();
    _updateContentSize();
    placeUsedCells();
    // Rows that move into sight get their cells.
    scrollViewDidScroll(this);
}

// --- Touches -------------------------------------------------------------------------------

bool TableView::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!isVisible() || !hasVisibleParents()) {
        return false;
    }
    // The base class decides whether the touch is claimed; a refused touch leaves the current
    // highlight as it is.
    if (!ScrollView::onTouchBegan(touch, event)) {
        return false;
    }
    const engine::RefPtr<TableView> keep(this); // a delegate may let the list go
    // A highlight still present belongs to an earlier finger, so a second finger ends it, and with
    // it the chance of a tap.
    if (touchedCell) {
        TableViewCell* cell = std::exchange(touchedCell, nullptr);
        if (tableViewDelegate) {
            tableViewDelegate->tableCellUnhighlight(this, cell);
        }
    }
    // A lone finger can pick a row. The touch is converted to container space, where the row
    // lookup works; the result stays null if that row has no cell.
    if (getTouches().size() == 1 && getContainer()) {
        const Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
        const long index = _indexFromOffset(point);
        if (index != TableViewCell::InvalidIndex) {
            touchedCell = cellAtIndex(index);
        }
        if (touchedCell && tableViewDelegate) {
            tableViewDelegate->tableCellHighlight(this, touchedCell);
        }
    }
    return true;
}

void TableView::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    const engine::RefPtr<TableView> keep(this);
    // The base class runs first because it updates `isTouchMoved()`. Once the movement counts as a
    // drag, clearing `touchedCell` also rules out a tap when the finger lifts.
    ScrollView::onTouchMoved(touch, event);
    if (touchedCell && isTouchMoved()) {
        TableViewCell* cell = std::exchange(touchedCell, nullptr);
        if (tableViewDelegate) {
            tableViewDelegate->tableCellUnhighlight(this, cell);
        }
    }
}

void TableView::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    const engine::RefPtr<TableView> keep(this);
    if (!isVisible()) {
        return;
    }
    if (touchedCell) {
        TableViewCell* cell = std::exchange(touchedCell, nullptr);
        // The unhighlight call may reload or remove rows, and the same cell is still passed to
        // `tableCellTouched` afterwards.
        const engine::RefPtr<TableViewCell> keepCell(cell);
        if (tableViewDelegate) {
            tableViewDelegate->tableCellUnhighlight(this, cell);
        }
        Rect box = getBoundingBox();
        if (getParent()) {
            // The bounding box is in the parent's space, so its origin is taken to world space to
            // compare with the touch. Lifting outside the box ends the highlight without a tap.
            box.origin = getParent()->convertToWorldSpace(box.origin);
        }
        if (box.containsPoint(touch->getLocation()) && tableViewDelegate) {
            tableViewDelegate->tableCellTouched(this, cell);
        }
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    const engine::RefPtr<TableView> keep(this);
    ScrollView::onTouchCancelled(touch, event);
    // A cancelled touch ends the highlight and reports no tap.
    if (touchedCell) {
        TableViewCell* cell = std::exchange(touchedCell, nullptr);
        if (tableViewDelegate) {
            tableViewDelegate->tableCellUnhighlight(this, cell);
        }
    }
}
