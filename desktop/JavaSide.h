#pragma once

#include <string>
#include <vector>

namespace desktop {

// The app's Java side in this process: an embedded Java VM running the desktop jar, with the
// activity object handed to the engine's Java bridge, and what the program tells the Java side
// about its window. Main thread only.
class JavaSide {
public:
    JavaSide() = delete;

    // $KLONDIKE_JAVA_JAR when set, else the installed jar, else the jar this build made.
    static std::string defaultJarPath();
    // The VM's options for the jar: small and quiet, with the Java side's own shared class
    // archive when the build left one beside the jar ("klondike.jsa"), else the JDK's.
    static std::vector<std::string> vmOptions(const std::string& jarPath);
    // Starts the VM before the application launches. False, after one log line, when no VM can
    // be started: the program runs on and every Java call takes its neutral result.
    static bool start(const std::string& jarPath);
    static bool isRunning();

    // No banner at all (--no-banner, --no-ads): the Java side then reports a band of height 0
    // on the bottom edge.
    static void setBannerEnabled(bool enabled);
    // The window's size in pixels, which the banner box is measured in.
    static void setWindowSize(int width, int height);
};

} // namespace desktop
