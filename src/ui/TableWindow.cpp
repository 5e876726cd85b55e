/*
 * Runs a popup window around a scrolling list, from adding rows to fading the window in and out. A
 * row is a pair of nodes held at the same index in leftNodes and rightNodes; the list asks this
 * class for sizes and cells, and the nodes move into a cell when it is made and out again when it
 * is recycled. tableSize gives the row width, and cellHeight or the nodes' own heights give the
 * row height. A tap passes the selectability and fade checks before it reaches the delegate. The
 * font and default colour are shared by all windows and read when a window or row is made.
 */
#include "ui/TableWindow.h"

#include "app/GameLog.h"
#include "app/LocalizedString.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItemFont.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace {

constexpr const char* kWindowImage = "window256white.png";
// The middle 128 by 128 part stretches with the window, while the corners outside it keep their
// size.
constexpr engine::Rect kWindowCenter{64, 64, 128, 128};
constexpr float kFadeSeconds = 0.13f;
constexpr float kSlideDistance = 8;
// The panel's border around the list: the list is this much narrower and lower than the window.
constexpr float kBorderWidth = 51;
// Both border figures are totals for two opposite sides. The list is centred, so 25.5 stays free
// at the left and right and 12.75 above and below.
constexpr float kBorderHeight = 25.5f;
constexpr float kMinimumHeight = 130;
// Rows are this much taller than their content; the separator lies in the gap.
constexpr float kRowGap = 10;
constexpr float kSeparatorDrop = 5;
constexpr engine::Color3B kSeparatorColor{90, 90, 90};
constexpr engine::Color4B kHighlightColor{250, 250, 250, 160};
constexpr float kHighlightInset = 7;
// Puts the highlight above the row's content, which shows through because its alpha is 160 of 255.
constexpr int kHighlightZ = 99999;
constexpr int kTableViewZ = 100;
constexpr float kYesNoSpacing = 60;

// Shared by every window; the playing-table scene sets them at its creation.
struct ClassSettings {
    std::string fontName;
    int fontSize = 31;
    // initWindow and fadein_animation take this alpha as the panel's full opacity, so a window
    // made before setDefaultColor has a fully transparent panel.
    engine::Color4B defaultColor{0, 0, 0, 0};
};

ClassSettings& classSettings() {
    // Built on first use, so the setters work whatever the order in which static objects are
    // initialised.
    static ClassSettings settings;
    return settings;
}

// Drops the fraction, so 30.8 counts as 30, and ignores the node's scale. A null node counts as 0.
long contentHeight(const engine::Node* node) {
    return node ? static_cast<long>(node->getContentSize().height) : 0;
}

} // namespace

TableWindow* TableWindow::create(float width, float height) {
    auto* window = new (std::nothrow) TableWindow();
    if (!window || !window->initWindow()) {
        // The window is not yet autoreleased here, so it must be deleted by hand; deleting null
        // does nothing.
        delete window;
        return nullptr;
    }
    window->autorelease();
    window->setContentSize(engine::Size(width, height));
    // Must follow setContentSize, because the list is centred by the window's own size.
    window->adjustTableViewSize(engine::Size(width, height));
    return window;
}

TableWindow::~TableWindow() {
    // The list view may outlive the window while something else holds it.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

bool TableWindow::initWindow() {
    if (!initWithFile(kWindowImage, kWindowCenter)) {
        return false;
    }
    const engine::Color4B& color = getDefaultColor();
    setOpacity(color.a);
    setColor(engine::Color3B{color.r, color.g, color.b});
    // The starting height of the rows; with a fixed row height, addCell only ever raises it.
    setCellHeight(getFontSize());
    setEnableHighlight(false);
    setEnableVariableCellHeight(false);
    makeTableView();
    return true;
}

void TableWindow::makeTableView() {
    tableView = TableView::create(this, tableSize);
    // The window goes on without a list, which is why other methods test tableView before using
    // it.
    if (!tableView) {
        return;
    }
    // Makes the position refer to the anchor point, set to the middle below, so that the list can
    // be centred in the window.
    tableView->setIgnoreAnchorPointForPosition(false);
    tableView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size& size = getContentSize();
    tableView->setPosition(size.width / 2, size.height / 2);
    tableView->setDirection(ScrollView::Direction::Vertical);
    tableView->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
    tableView->setBounceable(false);
    tableView->setDelegate(this);
    addChild(tableView, kTableViewZ);
    tableView->reloadData();
}

void TableWindow::adjustTableViewSize(const engine::Size& size) {
    if (!tableView) {
        return;
    }
    // A window of 480 by 200 gets a list of 429 by 174.5. Rows already added keep the wrap width
    // and side position they got from the old size, so settle the width before adding rows.
    tableSize = engine::Size(size.width - kBorderWidth, size.height - kBorderHeight);
    tableView->setViewSize(tableSize);
    const engine::Size& own = getContentSize();
    tableView->setPosition(own.width / 2, own.height / 2);
    tableView->reloadData();
}

void TableWindow::setBounceable(bool bounceable) {
    if (tableView) {
        tableView->setBounceable(bounceable);
    }
}

void TableWindow::setFontName(const std::string& name) {
    classSettings().fontName = name;
}

const std::string& TableWindow::getFontName() {
    return classSettings().fontName;
}

void TableWindow::setFontSize(int size) {
    classSettings().fontSize = size;
}

int TableWindow::getFontSize() {
    return classSettings().fontSize;
}

void TableWindow::setDefaultColor(const engine::Color4B& color) {
    classSettings().defaultColor = color;
}

const engine::Color4B& TableWindow::getDefaultColor() {
    return classSettings().defaultColor;
}

// Null for an index outside the rows; a valid row has a node, even if an empty one.
engine::Node* TableWindow::getMainNode(long row) const {
    return isRow(row) ? leftNodes[static_cast<std::size_t>(row)].get() : nullptr;
}

engine::Node* TableWindow::getSideNode(long row) const {
    return isRow(row) ? rightNodes[static_cast<std::size_t>(row)].get() : nullptr;
}

// Rows

long TableWindow::addCell(engine::Node* mainNode, engine::Node* sideNode) {
    // With a fixed height the tallest content sets the height of all rows: if cellHeight is 31 and
    // an icon 48 high comes in, every row becomes 58 high with the gap.
    if (!enableVariableCellHeight) {
        cellHeight =
            std::max(cellHeight, std::max(contentHeight(mainNode), contentHeight(sideNode)));
    }
    // Empty nodes stand in for null ones, so both vectors stay the same length and the sizing and
    // cell code can use their entries without a null check.
    if (!mainNode) {
        mainNode = engine::Node::create();
    }
    if (!sideNode) {
        sideNode = engine::Node::create();
    }
    mainNode->setAnchorPoint(engine::Vec2(0, 0));
    mainNode->setPosition(0, 0);
    sideNode->setAnchorPoint(engine::Vec2(1, 0));
    // Anchored at its right edge, so the node ends at the list's right side whatever its width.
    sideNode->setPosition(tableSize.width, 0);
    leftNodes.emplace_back(mainNode);
    rightNodes.emplace_back(sideNode);
    // Both vectors must have grown by now, since the reload can ask for the new row at once.
    if (tableView) {
        tableView->reloadData();
    }
    // The index of the row just added, as used by getUnselectableRows and the delegate.
    return getNumberOfRows() - 1;
}

long TableWindow::addCell(engine::Node* mainNode) {
    return addCell(mainNode, nullptr);
}

void TableWindow::addLabelCell(const std::string& text, engine::Node* sideNode,
                               const std::string& font, int size) {
    engine::Label* label = engine::Label::createWithTTF(text, font, static_cast<float>(size));
    if (label) {
        // A height of 0 lets the label grow with its lines. This must come before addCell, which
        // measures the label.
        label->setDimensions(tableSize.width, 0); // long text wraps within the row
    }
    // If the label could not be made, addCell puts an empty node in its place, so the row still
    // exists and later indices do not shift.
    addCell(label, sideNode);
}

void TableWindow::addTextCell(const std::string& text) {
    addLabelCell(text, nullptr, getFontName(), getFontSize());
}

void TableWindow::addTextCell(const std::string& text, const std::string& font, int size) {
    addLabelCell(text, nullptr, font, size);
}

void TableWindow::addTextCell(const std::string& text, const std::string& value) {
    addTextCell(text, value, getFontName(), getFontSize());
}

void TableWindow::addTextCell(const std::string& text, const std::string& value,
                              const std::string& font, int size) {
    // The value label is not given a wrap width; if it cannot be made, the right side stays empty.
    addLabelCell(text, engine::Label::createWithTTF(value, font, static_cast<float>(size)), font,
                 size);
}

void TableWindow::addTextCell(const std::string& text, engine::Node* sideNode) {
    addLabelCell(text, sideNode, getFontName(), getFontSize());
}

void TableWindow::addTextCell(const std::string& text, engine::Node* sideNode,
                              const std::string& font, int size) {
    addLabelCell(text, sideNode, font, size);
}

void TableWindow::addYesNoCell(const engine::MenuCallback& yes, const engine::MenuCallback& no) {
    engine::MenuItemFont* yesItem = engine::MenuItemFont::create(LocalizedString("yes", ""), yes);
    engine::MenuItemFont* noItem = engine::MenuItemFont::create(LocalizedString("no", ""), no);
    // The null pointer ends the variable argument list and must stay last.
    engine::Menu* menu = engine::Menu::create(yesItem, noItem, nullptr);
    const engine::Size size = cellSizeForTable(tableView);
    auto* row = engine::Node::create();
    row->setContentSize(size);
    if (menu) {
        // With a zero size the anchor point has no effect, so the position set below is the point
        // the buttons are centred on.
        menu->setContentSize(engine::Size(0, 0));
        menu->alignItemsHorizontallyWithPadding(kYesNoSpacing);
        menu->setPosition(size.width / 2, size.height / 2);
        row->addChild(menu);
    }
    // Switched off and on so that the row takes its new children into account.
    row->setCascadeOpacityEnabled(false);
    row->setCascadeOpacityEnabled(true);
    addCell(row);
}

void TableWindow::addTagtoLastCell(int tag) {
    if (leftNodes.empty()) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "TableWindow: no row to tag with %d", tag);
        return;
    }
    // Both nodes get the tag because tableCellAtIndex reads both and the side node's value is the
    // one that remains.
    leftNodes.back()->setTag(tag);
    rightNodes.back()->setTag(tag);
}

// Fits the window to the rows present at the call, so call it after the last row. With a cell
// height of 31, three rows give 3 * 41 + 25.5 = 148.5, while two give 107.5, which is raised to
// 130. The width stays as it is.
void TableWindow::setContentHeightAutomatically() {
    const long rows = getNumberOfRows();
    float total = 0;
    if (enableVariableCellHeight) {
        for (long row = 0; row < rows; ++row) {
            total += tableCellSizeForIndex(tableView, row).height;
        }
    } else {
        total = cellSizeForTable(tableView).height * static_cast<float>(rows);
    }
    const engine::Size size(getContentSize().width,
                            std::max(total + kBorderHeight, kMinimumHeight));
    setContentSize(size);
    // Takes off the same border that was added above, so above the minimum height the list is
    // exactly as high as its rows: 148.5 - 25.5 = 123 for three rows of 41.
    adjustTableViewSize(size);
}

// List view data source and delegate

long TableWindow::numberOfCellsInTableView(TableView* /*table*/) {
    return getNumberOfRows();
}

engine::Size TableWindow::cellSizeForTable(TableView* /*table*/) {
    return engine::Size(tableSize.width, static_cast<float>(cellHeight) + kRowGap);
}

engine::Size TableWindow::tableCellSizeForIndex(TableView* table, long row) {
    if (!enableVariableCellHeight) {
        return cellSizeForTable(table);
    }
    assert(isRow(row) && "TableWindow: the list asked for a row that does not exist");
    // Where assertions are compiled out, an index outside the rows gets the height of an empty
    // row, just the gap.
    if (!isRow(row)) {
        return engine::Size(tableSize.width, kRowGap);
    }
    const engine::Node* main = getMainNode(row);
    const engine::Node* side = getSideNode(row);
    // Scale counts here: a node 40 high at scale 0.5 counts as 20 and gives a row 30 high.
    const float height = std::max(main->getContentSize().height * main->getScaleY(),
                                  side->getContentSize().height * side->getScaleY());
    return engine::Size(tableSize.width, height + kRowGap);
}

void TableWindow::moveIntoCell(engine::Node* node, TableViewCell* cell) {
    if (node->getParent() == cell) {
        return;
    }
    // A node can have only one parent, so it leaves the old cell first. No cleanup is done, which
    // keeps its actions running, and the vectors still hold it while it has no parent.
    if (node->getParent()) {
        node->removeFromParentAndCleanup(false);
    }
    cell->addChild(node);
}

TableViewCell* TableWindow::tableCellAtIndex(TableView* table, long row) {
    // A recycled cell can still carry the separator and the hidden highlight of the row it showed
    // before.
    TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    if (!cell) {
        cell = TableViewCell::create();
    }
    assert(isRow(row) && "TableWindow: the list asked for a row that does not exist");
    if (!cell || !isRow(row)) {
        return cell;
    }

    const long rows = getNumberOfRows();
    // The last row gets no line below it, and neither does a single row.
    if (rows >= 2 && row != rows - 1) {
        // A reused cell that already has its line keeps it, so lines do not pile up.
        if (!cell->getChildByTag(kSeparatorTag)) {
            engine::Sprite* line = engine::Sprite::create();
            if (line) {
                line->setTextureRect(engine::Rect(0, 0, tableSize.width, 1));
                line->setAnchorPoint(engine::Vec2(0, 0));
                line->setPosition(0, -kSeparatorDrop);
                line->setColor(kSeparatorColor);
                cell->addChild(line, 0, kSeparatorTag);
            }
        }
    } else if (engine::Node* line = cell->getChildByTag(kSeparatorTag)) {
        // The cell showed a row further up before; its line must not appear under the last row.
        cell->removeChild(line, true);
    }

    engine::Node* main = getMainNode(row);
    moveIntoCell(main, cell);
    // The cell's tag is what tableCellTouched hands to the delegate.
    cell->setTag(main->getTag());
    engine::Node* side = getSideNode(row);
    moveIntoCell(side, cell);
    cell->setTag(side->getTag()); // the side node's tag wins
    // Lets the fades, which run on the cells, reach the row's nodes.
    cell->setCascadeOpacityEnabled(true);
    return cell;
}

void TableWindow::tableCellWillRecycle(TableView* /*table*/, TableViewCell* cell) {
    // The cell is cleaned up or shows another row next: the row's nodes leave it first, so they
    // keep their actions and listeners (a blinking yes/no menu) and never show twice.
    const long row = cell->getIdx();
    // The parent is checked because a node may already have moved to another cell, where it must
    // stay. For an index outside the rows both nodes are null and are skipped.
    for (engine::Node* node : {getMainNode(row), getSideNode(row)}) {
        if (node && node->getParent() == cell) {
            node->removeFromParentAndCleanup(false);
        }
    }
}

bool TableWindow::isSelectable(const TableViewCell* cell) const {
    return enableHighlight && cell && unselectableRows.count(cell->getIdx()) == 0;
}

void TableWindow::tableCellHighlight(TableView* /*table*/, TableViewCell* cell) {
    // Until the fade-in is over, neither the highlight nor tableCellTouched reacts.
    if (!isSelectable(cell) || isFadingIn()) {
        return;
    }
    // With a cell height of 31 the row is 41 high and the highlight 34, which leaves some of the
    // gap free between rows.
    const engine::Size row = tableCellSizeForIndex(tableView, cell->getIdx());
    const engine::Size size(row.width, row.height - kHighlightInset);
    if (engine::Node* bg = cell->getChildByName(kHighlightName)) {
        bg->setContentSize(size); // the cell may have shown a row of another height
        bg->setVisible(true);
        return;
    }
    engine::ColorLayer* bg = engine::ColorLayer::create(kHighlightColor, size.width, size.height);
    if (bg) {
        cell->addChild(bg, kHighlightZ, kHighlightName);
    }
}

void TableWindow::tableCellUnhighlight(TableView* /*table*/, TableViewCell* cell) {
    // Fading is not checked here, so a highlight that is already showing can still be taken away
    // during a fade-in.
    if (!isSelectable(cell)) {
        return;
    }
    if (engine::Node* bg = cell->getChildByName(kHighlightName)) {
        // Hidden rather than removed, so that tableCellHighlight can find it by name and use it
        // again.
        bg->setVisible(false);
    }
}

void TableWindow::tableCellTouched(TableView* /*table*/, TableViewCell* cell) {
    if (!isSelectable(cell) || isFadingIn() || !delegate) {
        return;
    }
    delegate->selectRowAtIndexWithTag(this, cell->getIdx(), cell->getTag());
}

// Animations

void TableWindow::fadein_animation() {
    // The position at the call is where the slide ends, so the window must be in place first. It
    // starts 8 lower and moves up.
    const engine::Vec2 p = getPosition();
    setOpacity(0);
    setPosition(p.x, p.y - kSlideDistance);
    std::vector<engine::Node*> cells;
    if (tableView && tableView->getContainer()) {
        cells = tableView->getContainer()->getChildren();
    }
    // The cells run fades of their own beside the window's. Only cells that exist now take part,
    // so rows should be added before this call.
    for (engine::Node* cell : cells) {
        cell->setOpacity(0);
    }
    // The panel fades to the alpha of the default colour, for example 200, while FadeIn brings the
    // cells to full opacity.
    auto* show = engine::Spawn::create(engine::FadeTo::create(kFadeSeconds, getDefaultColor().a),
                                       engine::MoveTo::create(kFadeSeconds, p));
    // Marks the action so that a running fade-in can be told from other actions.
    show->setTag(kFadeInActionTag);
    runAction(show);
    for (engine::Node* cell : cells) {
        cell->runAction(engine::FadeIn::create(kFadeSeconds));
    }
}

void TableWindow::fadeout_animation(bool remove) {
    const engine::Vec2 p = getPosition();
    if (tableView && tableView->getContainer()) {
        const std::vector<engine::Node*> cells = tableView->getContainer()->getChildren();
        for (engine::Node* cell : cells) {
            cell->runAction(engine::FadeOut::create(kFadeSeconds));
        }
    }
    auto* hide = engine::Spawn::create(
        engine::FadeOut::create(kFadeSeconds),
        engine::MoveTo::create(kFadeSeconds, engine::Vec2(p.x, p.y - kSlideDistance)));
    // The removal comes after the 0.13 seconds of the fade. It drops the parent's reference, so a
    // caller that needs the window later must hold its own.
    if (remove) {
        runAction(engine::Sequence::create(hide, engine::RemoveSelf::create(true)));
    } else {
        // The window stays with its parent, transparent and 8 lower. Since fadein_animation ends
        // at the position it finds, set the position again before showing the window anew.
        runAction(hide);
    }
}
