#pragma once

#include "engine/app/Application.h"

#include <optional>

namespace desktop {

// The application object `klondike` runs by default until the game's own one takes over the
// launch: it fits the view as the game does (ShowcaseApp's fixed-height design resolution),
// opens straight into the playing table, stops and starts the frame loop for background and
// foreground, and passes a new surface size on to the table as the custom event the table
// listens for (the table stores its game and rebuilds itself for the new size).
class TableApp : public engine::Application {
public:
    // The deal of every table of this run shuffles with `dealSeed`, or with the time when unset.
    explicit TableApp(std::optional<unsigned> dealSeed = std::nullopt)
        : dealSeed(dealSeed) {}

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;

private:
    std::optional<unsigned> dealSeed;
};

} // namespace desktop
