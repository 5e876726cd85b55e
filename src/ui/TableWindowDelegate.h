#pragma once

class TableWindow;

// Receives taps on the rows of a popup list window. The window calls only
// `selectRowAtIndexWithTag`; a delegate overrides whichever of the two it needs. Delegates are
// never deleted through this interface, hence the protected, non-virtual destructor.
class TableWindowDelegate {
public:
    virtual void selectRowAtIndex(TableWindow* /*window*/, long /*row*/) {}
    virtual void selectRowAtIndexWithTag(TableWindow* window, long row, int /*tag*/) {
        selectRowAtIndex(window, row);
    }

protected:
    TableWindowDelegate() = default;
    TableWindowDelegate(const TableWindowDelegate&) = default;
    TableWindowDelegate& operator=(const TableWindowDelegate&) = default;
    ~TableWindowDelegate() = default;
};
