// The other-games popup and its shared delegate.
#include "ui/MyGamesWindow.h"

#include "app/GameLog.h"
#include "app/LocalizedString.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "platform/MyGamesNativecall.h"
#include "ui/TableWindow.h"

namespace {

// Pale turquoise sets the heading apart from the game rows.
const engine::Color3B kHeadingColor(175, 238, 238);

} // namespace

// The function-local static builds the object on the first call and returns the same pointer on
// later calls.
MyGamesWindow* MyGamesWindow::getInstance() {
    // Never destroyed: every other-games popup of the process points at it.
    static MyGamesWindow* instance = new MyGamesWindow();
    return instance;
}

void MyGamesWindow::showWindow(engine::Node* parent, int zOrder, int tag) {
    if (parent == nullptr) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "MyGamesWindow: no parent for the popup");
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The height is provisional: setContentHeightAutomatically replaces it once the rows are in.
    // The width stays 480, which leaves the list 429 wide after the border of 51.
    TableWindow* window = TableWindow::create(480, 0.2f * visible.height);
    if (window == nullptr) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "MyGamesWindow: cannot make the popup");
        return;
    }
    window->setPosition(0.5f * visible.width, 0.5f * visible.height);
    window->setEnableHighlight(true);

    const float fontSize = static_cast<float>(TableWindow::getFontSize());
    auto* heading = engine::Node::create();
    // Rows anchor their content at the bottom left, so the heading is a node as wide as the row,
    // in which the label can be centred.
    heading->setContentSize(
        engine::Size(window->cellSizeForTable(window->getTableView()).width, fontSize));
    if (auto* label = engine::Label::createWithTTF(LocalizedString("related", nullptr),
                                                   TableWindow::getFontName(), fontSize)) {
        label->setColor(kHeadingColor);
        label->setPosition(heading->getContentSize().width / 2,
                           heading->getContentSize().height / 2);
        heading->addChild(label);
    }
    // addCell returns the new row's index, 0 here. Listing it as unselectable keeps a tap on the
    // heading from highlighting it or reaching the delegate.
    window->getUnselectableRows().insert(window->addCell(heading));

    window->addTextCell(LocalizedString("freecell_name", nullptr),
                        engine::Sprite::create("freecell_icon.png"));
    // The tag goes to the last row added, so this must come before the next addTextCell.
    window->addTagtoLastCell(kFreecellTag);
    window->addTextCell(LocalizedString("spider_name", nullptr),
                        engine::Sprite::create("spider_icon.png"));
    window->addTagtoLastCell(kSpiderTag);

    // Counts the rows present now, so it must follow the last of them.
    window->setContentHeightAutomatically();
    window->setDelegate(getInstance());
    parent->addChild(window, zOrder, tag);
    // The fade ends at the position the window has now, so the window must be placed before this
    // call.
    window->fadein_animation();
}

void MyGamesWindow::selectRowAtIndexWithTag(TableWindow* /*window*/, long /*row*/, int tag) {
    // The row index is ignored because the heading shifts it: Freecell is row 1 but carries tag 0.
    switch (tag) {
    case kFreecellTag:
        MyGamesNativecall::accessFreecell();
        break;
    case kReviewPageTag:
        MyGamesNativecall::accessReviewPage();
        break;
    case kSpiderTag:
        MyGamesNativecall::accessSpider();
        break;
    default:
        break;
    }
}
