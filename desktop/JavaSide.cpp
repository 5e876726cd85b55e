#include "desktop/JavaSide.h"

#include "desktop/InstallLayout.h"
#include "engine/jni/EmbeddedJvm.h"
#include "engine/jni/JavaBridge.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace desktop {
namespace {

constexpr const char* kDisplayClass = "quillmoss/desktop/DesktopDisplay";
constexpr const char* kArchive = "klondike.jsa";

} // namespace

std::string JavaSide::defaultJarPath() {
    if (const char* path = std::getenv("KLONDIKE_JAVA_JAR"); path && *path) {
        return path;
    }
    if (const std::filesystem::path share = InstallLayout::shareDirectory(); !share.empty()) {
        return (share / "klondike.jar").string();
    }
    return KLONDIKE_JAVA_JAR;
}

std::vector<std::string> JavaSide::vmOptions(const std::string& jarPath) {
    // -Xrs: the VM leaves SIGINT and SIGTERM to the program, which goes to the background (and
    // so saves the game) before it exits.
    std::vector<std::string> options = engine::EmbeddedJvm::compactOptions();
    options.push_back("-Xrs");
    // An archive the VM cannot use (the JDK changed since the build) is passed over: the VM
    // then starts without one, a little slower.
    std::error_code error;
    const std::filesystem::path archive = std::filesystem::path(jarPath).parent_path() / kArchive;
    if (std::filesystem::is_regular_file(archive, error)) {
        options.push_back("-XX:SharedArchiveFile=" + archive.string());
    }
    return options;
}

bool JavaSide::start(const std::string& jarPath) {
    return engine::EmbeddedJvm::start(jarPath, vmOptions(jarPath));
}

bool JavaSide::isRunning() {
    return engine::EmbeddedJvm::isRunning();
}

void JavaSide::setBannerEnabled(bool enabled) {
    if (isRunning()) {
        engine::JavaBridge::callStatic<void>(kDisplayClass, "setBannerEnabled", enabled);
    }
}

void JavaSide::setWindowSize(int width, int height) {
    if (isRunning()) {
        engine::JavaBridge::callStatic<void>(kDisplayClass, "setWindowSize", width, height);
    }
}

} // namespace desktop
