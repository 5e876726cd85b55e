#pragma once

#include "desktop/DesktopApp.h"

#include <optional>

namespace desktop {

// The application object `klondike` runs by default until the game's own one takes over the
// launch: it opens straight into the playing table and passes a new surface size on to the table
// as the custom event the table listens for (the table stores its game and rebuilds itself).
class TableApp : public DesktopApp {
public:
    // The deal of every table of this run shuffles with `dealSeed`, or with the time when unset.
    explicit TableApp(std::optional<unsigned> dealSeed = std::nullopt)
        : dealSeed(dealSeed) {}

protected:
    const char* appName() const override { return "TableApp"; }
    bool runFirstScene() override;
    void surfaceSizeChanged() override;

private:
    std::optional<unsigned> dealSeed;
};

} // namespace desktop
