/*
 * Draws a board of rows without a panel and can fill it from comma-separated text. addCellbyCSV
 * turns a line into one node with a label per field and passes it to the inherited addCell, which
 * stores it and reloads the list. The list then calls tableCellAtIndex, which lays the stored
 * nodes over a bar and adds a star to the rows in starRows. sideMargin is read both when text is
 * laid out and when cells are made, so set it before adding text.
 */
#include "ui/ResultWindow.h"

#include "app/GameLog.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

#include <new>
#include <vector>

namespace {

constexpr const char* kBarImage = "cellbg.png";
constexpr const char* kStarImage = "starico.png";
constexpr long kResultCellHeight = 22;
// Bars alternate so that neighbouring rows stand apart.
constexpr std::uint8_t kEvenBarOpacity = 135;
constexpr std::uint8_t kOddBarOpacity = 190;
// Fractions of the row size. On a row 429 wide the star's x is 360.36, just outside the inner edge
// at 345.345 that the default margin gives.
constexpr float kStarX = 0.84f;
constexpr float kStarY = 0.48f;
constexpr float kStarTurnSeconds = 2.2f;

// The non-empty pieces of `text` between the separators.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // For "a,,b" the pieces are "a" and "b": the second search ends where it starts, so nothing is
    // added. A start equal to the size, as after "a,", gives one more empty piece, which is
    // skipped too, and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

} // namespace

ResultWindow* ResultWindow::create() {
    return engine::createAutoreleased(new (std::nothrow) ResultWindow(),
                                      [](ResultWindow* window) { return window->initWindow(); });
}

ResultWindow* ResultWindow::create(float width, float height) {
    ResultWindow* window = create();
    if (window) {
        window->setContentSize(engine::Size(width, height));
        window->adjustTableViewSize(engine::Size(width, height));
    }
    return window;
}

bool ResultWindow::initWindow() {
    // No picture: the bars of the rows are all the board shows.
    if (!NinePatchSprite::init()) {
        return false;
    }
    // With no picture to tint, only the alpha of the default colour is used.
    setOpacity(getDefaultColor().a);
    // A lower bound, not a fixed height: addCell raises it for taller content. With the row gap of
    // 10, rows are at least 32 high.
    setCellHeight(kResultCellHeight);
    setEnableHighlight(false);
    makeTableView();
    return true;
}

void ResultWindow::addCellbyCSV(const std::string& text) {
    for (std::string line : split(text, '\n')) {
        // split returns no empty pieces, so back() has a character to read.
        if (line.back() == '\r') {
            line.pop_back(); // a line ended the DOS way
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> fields = split(line, ',');
        // The labels are placed with the width the list has now, so the window needs its final
        // width before text is added.
        const engine::Size cell = cellSizeForTable(getTableView());
        auto* row = engine::Node::create();
        row->setCascadeOpacityEnabled(true);
        float height = 0;
        if (!fields.empty()) {
            // With a cell 429 wide, a margin of 0.195 and three fields, the inner width is 261.69
            // and the step 87.23. The second field then ends at 174.46 and the third at 261.69.
            const float step =
                cell.width * (1 - 2 * sideMargin) / static_cast<float>(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                engine::Label* label = engine::Label::createWithTTF(
                    fields[i], getFontName(), static_cast<float>(getFontSize()));
                if (!label) {
                    continue;
                }
                if (i == 0) {
                    label->setAnchorPoint(engine::Vec2(0, 0));
                    label->setPosition(0, 0);
                } else {
                    label->setAnchorPoint(engine::Vec2(1, 0));
                    label->setPosition(step * static_cast<float>(i + 1), 0);
                }
                // The first label made sets the row's height; the fields share one font and size.
                if (height == 0) {
                    height = label->getContentSize().height;
                }
                row->addChild(label);
            }
        }
        row->setContentSize(engine::Size(cell.width, height));
        const long index = addCell(row);
        if (fields.empty()) {
            engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                             "ResultWindow: no fields in \"%s\"; row %ld is empty", line.c_str(),
                             index);
        }
    }
}

TableViewCell* ResultWindow::tableCellAtIndex(TableView* table, long row) {
    if (table) {
        table->dequeueCell(); // the board draws its rows afresh; a recycled cell is let go
    }
    TableViewCell* cell = TableViewCell::create();
    if (!cell) {
        return nullptr;
    }
    engine::Node* main = getMainNode(row);
    engine::Node* side = getSideNode(row);
    // addCell stores a node for both sides, so null here means that the row index is out of range;
    // the cell then stays bare.
    if (!main || !side) {
        return cell;
    }
    const engine::Size size = cellSizeForTable(table);

    if (engine::Sprite* bar = engine::Sprite::create(kBarImage)) {
        const engine::Size image = bar->getContentSize();
        bar->setAnchorPoint(engine::Vec2(0, 0));
        if (image.width > 0 && image.height > 0) {
            // Stretches the picture over the whole row: an image 100 wide on a row 429 wide is
            // scaled by 4.29 across.
            bar->setScale(size.width / image.width, size.height / image.height);
        }
        bar->setPosition(0, 0);
        bar->setOpacity(row % 2 == 0 ? kEvenBarOpacity : kOddBarOpacity);
        // Additive blending brightens what lies behind, so the odd rows with their higher opacity
        // look brighter.
        bar->setBlendFunc(engine::BlendMode::Additive);
        cell->addChild(bar);
    }

    // Moved in after the bar so that the text is drawn over it.
    moveIntoCell(main, cell);
    main->setPosition(size.width * sideMargin, 0);
    moveIntoCell(side, cell);
    // The side node is anchored at its right edge, which therefore lands on the inner edge.
    side->setPosition(size.width * (1 - sideMargin), 0);

    if (starRows.count(row) != 0) {
        if (engine::Sprite* star = engine::Sprite::create(kStarImage)) {
            const float height = star->getContentSize().height;
            if (height > 0) {
                star->setScale(static_cast<float>(getFontSize()) / height);
            }
            star->setPosition(kStarX * size.width, kStarY * size.height);
            star->runAction(
                engine::RepeatForever::create(engine::RotateBy::create(kStarTurnSeconds, 360)));
            cell->addChild(star);
        }
    }
    // Passes the cell's opacity on to the bar, texts and star, so the window's fades, which act on
    // cells, reach them.
    cell->setCascadeOpacityEnabled(true);
    return cell;
}
