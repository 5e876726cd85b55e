// The other-games popup and its shared delegate.
#include "ui/MyGamesWindow.h"

#include "platform/MyGamesNativecall.h"

MyGamesWindow* MyGamesWindow::getInstance() {
    // Never destroyed: every other-games popup of the process points at it.
    static MyGamesWindow* instance = new MyGamesWindow();
    return instance;
}

// Entry point of the popup, which comes with its rows.
void MyGamesWindow::showWindow(engine::Node* /*parent*/, int /*zOrder*/, int /*tag*/) {}

void MyGamesWindow::selectRowAtIndexWithTag(TableWindow* /*window*/, long /*row*/, int tag) {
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
