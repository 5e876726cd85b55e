#pragma once
// Finding and loading libjvm at run time, so a program that embeds a Java VM still starts (and
// plays on without its Java side) where no JDK is installed.

#include <jni.h>

#include <string>
#include <vector>

namespace engine::detail {

using CreateJavaVMFunction = jint(JNICALL*)(JavaVM**, void**, void*);

// What a load found: the VM's entry point (null when no candidate gave one) and, for the log
// line, what was tried and why each candidate failed.
struct JvmLibrary {
    CreateJavaVMFunction createJavaVM = nullptr;
    std::string tried;
};

// The places libjvm is looked for, in order. An explicit `override` ($KLONDIKE_LIBJVM) is the
// only one: whoever names a library means that one. Otherwise `javaHome`'s lib/server/libjvm.so,
// the library found when the program was configured, and the bare name for the loader's own
// search (LD_LIBRARY_PATH, the loader's cache). Empty or null inputs are left out, as are
// repeats.
std::vector<std::string> jvmLibraryCandidates(const char* override, const char* javaHome,
                                              const char* configured);

// Opens the candidates in turn until one exports JNI_CreateJavaVM. Nothing opened is ever closed:
// a VM cannot be unloaded, and its threads run until the process ends.
JvmLibrary loadJvmLibrary(const std::vector<std::string>& candidates);

} // namespace engine::detail
