#pragma once

#include "ui/TableWindowDelegate.h"

namespace engine {
class Node;
} // namespace engine

// The popup of the maker's other card games (settings row "s_app"): a heading and one row per
// game; a tapped game row asks the Java side to open it. One shared instance, made on first use
// and kept for the life of the process, is the delegate of every such popup.
class MyGamesWindow : public TableWindowDelegate {
public:
    // Builds the popup, adds it to `parent` (retained there) with `zOrder` and `tag`, and fades it
    // in.
    static void showWindow(engine::Node* parent, int zOrder, int tag);
    // The shared delegate; not owned by the caller.
    static MyGamesWindow* getInstance();

    // Tag 0 opens Freecell, 1 the review page, 2 Spider; any other tag does nothing.
    void selectRowAtIndexWithTag(TableWindow* window, long row, int tag) override;

    // Row tags of the popup's game rows.
    static constexpr int kFreecellTag = 0;
    static constexpr int kReviewPageTag = 1;
    static constexpr int kSpiderTag = 2;

private:
    MyGamesWindow() = default;
};
