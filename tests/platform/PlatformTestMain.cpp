// One embedded Java VM per test process (a process can create only one), holding the app's
// Java side and the tests' own probe classes, started as the program starts it, with the VM's
// JNI checks on.
#include "engine/jni/EmbeddedJvm.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The process's locale as the Java VM's start left it; the program formats numbers in the "C"
// locale it starts in, and a user's locale in the environment must not reach that formatting.
std::string localeAfterJavaStart;

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        ::setenv("LC_ALL", "C.UTF-8", 1);
        std::setlocale(LC_ALL, "C");
        const char* classPath = KLONDIKE_JAVA_JAR ":" PLATFORM_TEST_JAR;
        std::vector<std::string> options = engine::EmbeddedJvm::compactOptions();
        options.push_back("-Xcheck:jni");
        if (!engine::EmbeddedJvm::start(classPath, options)) {
            std::fprintf(stderr, "cannot start the Java VM with %s\n", classPath);
            return 1;
        }
        localeAfterJavaStart = std::setlocale(LC_ALL, nullptr);
    }
    return RUN_ALL_TESTS();
}
