#pragma once

#include <string>
#include <vector>

namespace engine {

// Starts the Java side inside this process, as a phone's app process has it: the desktop program
// and the JNI tests call `start` once, on the main thread, before anything uses the Java bridge.
//
// `start` creates the process's Java VM (JNI_CreateJavaVM) with `classPath` (entries separated by
// ':') and any extra VM options (for example "-Xcheck:jni"), creates the activity object (a new
// `kActivityClass`) and hands the VM, the activity's class loader and the activity to
// `JavaBridge`. A process can create one VM in its whole life, so a second `start` changes
// nothing. The VM comes from libjvm, opened here at run time: the library named by
// $KLONDIKE_LIBJVM alone when that is set, else $JAVA_HOME/lib/server/libjvm.so, the JDK's
// library found when the program was built, then the loader's own search. When no VM can be
// started (no such library, a class path entry is missing, the VM refuses the options), `start`
// returns false after one log line, and every bridge call takes its neutral result.
class EmbeddedJvm {
public:
    EmbeddedJvm() = delete;

    static constexpr const char* kActivityClass = "quillmoss/desktop/DesktopActivity";

    static bool start(const std::string& classPath, const std::vector<std::string>& options = {});
    // Options for a VM that only answers the bridge's calls, small and quiet: the serial
    // collector, a small heap, code cache and thread stacks, the first compiler tier only, no
    // attach listener and no performance-data file, the shared class archive where there is one,
    // and the VM's own warnings on stderr (stdout is the program's).
    static std::vector<std::string> compactOptions();
    // Whether a VM was started by this process.
    static bool isRunning();
};

} // namespace engine
