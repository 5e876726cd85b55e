#include "engine/jni/EmbeddedJvm.h"

#include "engine/jni/JavaBridge.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(EmbeddedJvmTest, NoVMLibraryStartsNoVMWithOneLineNamingWhatWasTried) {
    // A process gets one attempt at a VM: a repeat of this test in the same process meets a start
    // that changes and says nothing.
    static bool attempted = false;
    const int reasons = attempted ? 0 : 1;
    attempted = true;

    test_support::ScopedEnvironment hidden("KLONDIKE_LIBJVM", "/nonexistent/libjvm.so");
    test_support::LogCapture log;
    EXPECT_FALSE(engine::EmbeddedJvm::start(KLONDIKE_JAVA_JAR));
    EXPECT_FALSE(engine::EmbeddedJvm::isRunning());
    EXPECT_EQ(engine::JavaBridge::getJavaVM(), nullptr);
    EXPECT_EQ(log.count("EmbeddedJvm: no Java VM library (tried /nonexistent/libjvm.so: "), reasons)
        << log.all();
    EXPECT_EQ(log.size(), static_cast<std::size_t>(reasons)) << log.all();
}

} // namespace
