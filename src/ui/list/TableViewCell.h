#pragma once

#include "engine/nodes/Node.h"

// One row of a list view (TableView): a node that remembers which row it shows. Made by the
// list's data source (plain construction, autoreleased) or handed back to it by `dequeueCell`;
// the list view sets the index before the cell is shown.
class TableViewCell : public engine::Node {
public:
    static constexpr long InvalidIndex = -1;

    // Autoreleased; null when allocation fails.
    static TableViewCell* create();

    // Forgets the row (the cell was recycled).
    void reset() { idx = InvalidIndex; }
    long getIdx() const { return idx; }
    void setIdx(long index) { idx = index; }

protected:
    TableViewCell() = default;

private:
    long idx = InvalidIndex;
};
