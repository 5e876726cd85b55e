// The desktop program: reads the command line and the play script, then hosts the game.
#include "app/AppMain.h"
#include "desktop/DataDirectoryLock.h"
#include "desktop/DesktopHost.h"
#include "desktop/Options.h"
#include "desktop/Script.h"
#include "desktop/ShowcaseApp.h"
#include "desktop/SolveCommand.h"
#include "engine/storage/FileUtils.h"
#include "game/GameScene.h"

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The picture files the first table shows, decoded ahead while the window and the Java VM start;
// biggest first. One missing here only loses its head start.
std::vector<std::string> firstFrameImages() {
    // The card and menu atlases (their sheets) and the head-up display's pictures.
    return {"cards-compressor.png", "menu.png", "circle.png", "timeico.png", "moveico.png"};
}

} // namespace

int main(int argc, char** argv) {
    // Pictures pass through temporaries of megabytes while they are decoded and uploaded. With
    // glibc's sliding thresholds such blocks, once freed, stay in the heap for the whole run. Fixed
    // ones give a block above 8 MB (an atlas) a mapping of its own, returned when it is freed,
    // and keep smaller freed blocks at the heap's top for the frames that allocate them again;
    // the host trims the heap before it sleeps.
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);

    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    desktop::ParsedOptions parsed =
        desktop::parseOptions(args, desktop::LocaleEnvironment::fromProcess());
    if (parsed.status == desktop::ParsedOptions::Status::Help) {
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.status == desktop::ParsedOptions::Status::Error) {
        std::fprintf(stderr, "klondike: %s\nTry 'klondike --help' for the options.\n",
                     parsed.message.c_str());
        return 2;
    }

    if (parsed.options.solve) {
        return desktop::runSolve(parsed.options, stdout);
    }

    // The whole script is checked before anything starts.
    std::vector<desktop::ScriptCommand> script;
    if (!parsed.options.scriptPath.empty()) {
        std::string error;
        if (!desktop::Script::load(parsed.options.scriptPath, script, error)) {
            std::fprintf(stderr, "klondike: %s\n", error.c_str());
            return 2;
        }
    }

    // One program a data directory: the lock holds until the process ends, however it ends.
    std::string dataDirectory = parsed.options.dataDirectory;
    if (dataDirectory.empty()) {
        dataDirectory = engine::FileUtils::getInstance()->getDataDirectory();
    }
    desktop::DataDirectoryLock dataLock;
    if (!dataDirectory.empty()) {
        std::string reason;
        switch (dataLock.acquire(dataDirectory, reason)) {
        case desktop::DataDirectoryLock::Result::Held:
            break;
        case desktop::DataDirectoryLock::Result::InUse:
            std::fprintf(stderr,
                         "klondike: the data directory \"%s\" is in use by another klondike "
                         "(process %d); close it first, or give this one --data-dir\n",
                         dataDirectory.c_str(), dataLock.holder);
            return 3;
        case desktop::DataDirectoryLock::Result::Unlockable:
            std::fprintf(stderr, "klondike: cannot lock the data directory \"%s\" (%s)\n",
                         dataDirectory.c_str(), reason.c_str());
            break;
        }
    }

    // The table, or the engine demo when asked for; only one application object may exist.
    std::unique_ptr<engine::Application> app;
    std::vector<std::string> firstImages;
    if (parsed.options.showcase) {
        app = std::make_unique<desktop::ShowcaseApp>();
    } else {
        GameScene::setDealSeed(parsed.options.seed);
        app = std::make_unique<AppMain>();
        firstImages = firstFrameImages();
    }
    desktop::DesktopHost host(std::move(parsed.options), std::move(script));
    host.prefetchImages(std::move(firstImages));
    return host.run(*app);
}
