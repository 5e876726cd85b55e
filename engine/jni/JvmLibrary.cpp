#include "JvmLibrary.h"

#include <algorithm>
#include <dlfcn.h>

namespace engine::detail {

std::vector<std::string> jvmLibraryCandidates(const char* override, const char* javaHome,
                                              const char* configured) {
    if (override && *override) {
        return {override};
    }
    std::vector<std::string> candidates;
    auto add = [&candidates](std::string path) {
        if (!path.empty() &&
            std::find(candidates.begin(), candidates.end(), path) == candidates.end()) {
            candidates.push_back(std::move(path));
        }
    };
    if (javaHome && *javaHome) {
        add(std::string(javaHome) + "/lib/server/libjvm.so");
    }
    add(configured ? configured : "");
    add("libjvm.so");
    return candidates;
}

JvmLibrary loadJvmLibrary(const std::vector<std::string>& candidates) {
    JvmLibrary library;
    for (const std::string& path : candidates) {
        if (!library.tried.empty()) {
            library.tried += "; ";
        }
        // RTLD_GLOBAL: the VM's own libraries (libjava, libzip, ...) bind to its symbols.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* error = ::dlerror();
            library.tried += error ? error : path + ": cannot be opened";
            continue;
        }
        if (void* entry = ::dlsym(handle, "JNI_CreateJavaVM")) {
            library.createJavaVM = reinterpret_cast<CreateJavaVMFunction>(entry);
            return library;
        }
        // Not a VM. It stays open like any other: a library's static destructors run at dlclose,
        // and one picked by mistake is not worth that risk.
        library.tried += path + ": no JNI_CreateJavaVM";
    }
    if (candidates.empty()) {
        library.tried = "(no candidate)";
    }
    return library;
}

} // namespace engine::detail

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer (gcc 12's runtime) follows each new block of dynamic TLS through its
// __tls_get_addr interceptor, and guesses the block's bounds from a glibc 2.19 header whenever the
// block starts 16 bytes into a page. An opened libjvm has dynamic TLS, one small heap block a VM
// thread, and with a dozen threads one block soon starts there: the guess reads the heap chunk's
// own header as bounds, and LeakSanitizer's scan at exit faults on them ("Tracer caught signal
// 11"). Without the interceptor nothing is lost: the blocks are heap chunks that each thread's
// DTV points to, so the scan still reaches them. A process that opens libjvm gets this default;
// ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
