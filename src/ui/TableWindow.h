#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/NinePatchSprite.h"
#include "ui/TableWindowDelegate.h"
#include "ui/list/TableView.h"

#include <set>
#include <string>
#include <vector>

// The one popup used by every menu of the game: a rounded, translucent panel holding a vertical
// list of rows, which grows to fit its rows, fades and slides in when shown and out when closed,
// optionally highlights the row under the finger and reports a tapped row to its delegate.
// Placed by its centre (the sprite's default anchor).
//
// A row is a main node on the left (usually a text label) and a side node on the right (a value,
// a check mark, an icon or an empty node). Rows are only appended. The list inside is a
// TableView whose data source and delegate is the window; while a cell shows a row the row's
// nodes are the cell's children, and they leave the cell (keeping their actions and listeners)
// when it is recycled.
//
// The font, font size and colour are class-wide: the playing-table scene sets them once at its
// creation, and every window (and the other windows' labels) uses them.
class TableWindow : public engine::NinePatchSprite,
                    public TableViewDataSource,
                    public TableViewDelegate {
public:
    // Tag of the line under every row but the last.
    static constexpr int kSeparatorTag = 143289412;
    // Name of a cell's highlight layer.
    static constexpr const char* kHighlightName = "bg";
    // Tag of the fade-in action; no row highlights or reports a tap while it runs.
    static constexpr int kFadeInActionTag = 0;

    // A window of the given size, transparent until faded in; null when the window image cannot
    // be loaded.
    static TableWindow* create(float width, float height);
    ~TableWindow() override;

    static void setFontName(const std::string& name);
    static const std::string& getFontName();
    static void setFontSize(int size);
    static int getFontSize();
    // Red, green and blue are the colour of every window, alpha its opacity.
    static void setDefaultColor(const engine::Color4B& color);
    static const engine::Color4B& getDefaultColor();

    // TableViewDataSource and TableViewDelegate.
    engine::Size tableCellSizeForIndex(TableView* table, long row) override;
    // The uniform row size: the list's width by `cellHeight` + 10.
    virtual engine::Size cellSizeForTable(TableView* table);
    TableViewCell* tableCellAtIndex(TableView* table, long row) override;
    long numberOfCellsInTableView(TableView* table) override;
    void tableCellTouched(TableView* table, TableViewCell* cell) override;
    void tableCellHighlight(TableView* table, TableViewCell* cell) override;
    void tableCellUnhighlight(TableView* table, TableViewCell* cell) override;
    void tableCellWillRecycle(TableView* table, TableViewCell* cell) override;

    virtual long getCellHeight() const { return cellHeight; }
    virtual void setCellHeight(long height) { cellHeight = height; }
    virtual const engine::Size& getTableSize() const { return tableSize; }
    // The size only; nothing is laid out again.
    virtual void setTableSize(const engine::Size& size) { tableSize = size; }
    virtual bool getEnableHighlight() const { return enableHighlight; }
    virtual void setEnableHighlight(bool enabled) { enableHighlight = enabled; }
    virtual bool getEnableVariableCellHeight() const { return enableVariableCellHeight; }
    virtual void setEnableVariableCellHeight(bool enabled) { enableVariableCellHeight = enabled; }

    // The list view is fitted to `size` less the panel's border (51 wide, 25.5 high), centred in
    // the window, and its rows are made again.
    void adjustTableViewSize(const engine::Size& size);
    void setBounceable(bool bounceable);

    // Appends a row and returns its index. A missing node becomes an empty one. With fixed row
    // heights the taller of the two raises `cellHeight` for every row.
    long addCell(engine::Node* mainNode, engine::Node* sideNode);
    long addCell(engine::Node* mainNode);
    // A text row; the text wraps within the list's width. Without a font, the class-wide font
    // and size. The side node is a label of `value` (natural width) or the node given.
    void addTextCell(const std::string& text);
    void addTextCell(const std::string& text, const std::string& font, int size);
    void addTextCell(const std::string& text, const std::string& value);
    void addTextCell(const std::string& text, const std::string& value, const std::string& font,
                     int size);
    void addTextCell(const std::string& text, engine::Node* sideNode);
    void addTextCell(const std::string& text, engine::Node* sideNode, const std::string& font,
                     int size);
    // A row of the localized "yes" and "no" items, 60 points apart, centred in a row.
    void addYesNoCell(const engine::MenuCallback& yes, const engine::MenuCallback& no);
    // Tags both nodes of the last row; the tag reaches the delegate with a tap on the row. A
    // window without rows is left alone (logged).
    void addTagtoLastCell(int tag);
    // Fits the window's height to all its rows (at least 130), so that all show at once.
    void setContentHeightAutomatically();

    // Shows the window: over 0.13 s it fades in to the class-wide opacity and rises 8 points, and
    // so do its rows. Call it once the window has its parent.
    void fadein_animation();
    // Hides the window: over 0.13 s it fades out and sinks 8 points; with `remove` it is then
    // removed from its parent, with cleanup.
    void fadeout_animation(bool remove);

    void setDelegate(TableWindowDelegate* windowDelegate) { delegate = windowDelegate; }
    TableWindowDelegate* getDelegate() const { return delegate; } // not owned; may be null
    TableView* getTableView() const { return tableView; } // retained as a child; may be null
    long getNumberOfRows() const { return static_cast<long>(leftNodes.size()); }
    // The nodes of a row (null for a row that does not exist); retained by this window.
    engine::Node* getMainNode(long row) const;
    engine::Node* getSideNode(long row) const;
    // Rows that neither highlight nor report a tap (headings); callers insert indices.
    std::set<long>& getUnselectableRows() { return unselectableRows; }

protected:
    TableWindow() = default;
    // The window's own set-up after allocation: the panel image, the class-wide colour and
    // opacity, the row settings and the list view. False when the image cannot be loaded. (Not
    // an override of `init`, which the nine-patch runs from inside its own image set-up.)
    virtual bool initWindow();
    // Creates the list view (top-down, no bounce, this window its data source and delegate).
    void makeTableView();
    bool isRow(long row) const { return row >= 0 && row < getNumberOfRows(); }
    // Moves a row node into `cell`, from wherever it was, keeping its actions and listeners.
    static void moveIntoCell(engine::Node* node, TableViewCell* cell);

private:
    bool isSelectable(const TableViewCell* cell) const;
    bool isFadingIn() const { return getActionByTag(kFadeInActionTag) != nullptr; }
    void addLabelCell(const std::string& text, engine::Node* sideNode, const std::string& font,
                      int size);

    TableView* tableView = nullptr;                       // retained as a child
    std::vector<engine::RefPtr<engine::Node>> leftNodes;  // main node of each row
    std::vector<engine::RefPtr<engine::Node>> rightNodes; // side node of each row
    std::set<long> unselectableRows;
    long cellHeight = 0;    // points: the tallest row content seen, for fixed-height rows
    engine::Size tableSize; // of the list inside: the window less 51 wide and 25.5 high
    bool enableHighlight = false;
    bool enableVariableCellHeight = false;
    TableWindowDelegate* delegate = nullptr; // not owned
};
