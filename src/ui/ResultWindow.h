#pragma once

#include "ui/TableWindow.h"

#include <set>
#include <string>

// The board shown on the table after a win: rows of a label on the left and a value on the
// right, on translucent bars that alternate in brightness, with no panel of its own, inset by a
// margin at both sides, and a turning star beside the rows of a new or equalled record. It can
// fill itself from comma-separated text. Rows, sizes and fades are those of TableWindow.
class ResultWindow : public TableWindow {
public:
    // Autoreleased; null when the window cannot be set up.
    static ResultWindow* create();
    static ResultWindow* create(float width, float height);

    // The fraction of the row width kept free at each side (0.195 unless set).
    void setSideMargin(float margin) { sideMargin = margin; }
    float getSideMargin() const { return sideMargin; }
    // Rows that show the star; callers insert indices, read when the rows' cells are made.
    std::set<long>& getStarRows() { return starRows; }

    // One row per non-empty line; the comma-separated fields of a line share the inner width in
    // equal columns, the first left-aligned, the others right-aligned at their column's end.
    // Empty fields are skipped; a line of nothing but commas gives an empty row (logged), so
    // the rows keep the numbering of the lines.
    void addCellbyCSV(const std::string& text);

    TableViewCell* tableCellAtIndex(TableView* table, long row) override;

protected:
    ResultWindow() = default;
    bool initWindow() override;

private:
    std::set<long> starRows;
    float sideMargin = 0.195f;
};
