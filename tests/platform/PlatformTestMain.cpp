// One embedded Java VM per test process (a process can create only one), holding the app's
// Java side and the tests' own probe classes, started as the program starts it, with the VM's
// JNI checks on.
#include "engine/jni/EmbeddedJvm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        const char* classPath = KLONDIKE_JAVA_JAR ":" PLATFORM_TEST_JAR;
        std::vector<std::string> options = engine::EmbeddedJvm::compactOptions();
        options.push_back("-Xcheck:jni");
        if (!engine::EmbeddedJvm::start(classPath, options)) {
            std::fprintf(stderr, "cannot start the Java VM with %s\n", classPath);
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
