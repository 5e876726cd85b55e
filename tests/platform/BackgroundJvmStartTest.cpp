// A process whose Java VM starts on a thread of its own while the caller goes on.
#include "engine/jni/EmbeddedJvm.h"
#include "engine/jni/JavaBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using engine::EmbeddedJvm;
using engine::JavaBridge;

TEST(BackgroundJvmStartTest, CallsMadeWhileItStartsWaitAndGetTheJavaSide) {
    // One VM a process: a repeat in the same process finds it running already.
    static bool attempted = false;
    const bool first = !attempted;
    attempted = true;

    std::atomic<bool> onStartedRan = false;
    std::thread::id startedOn;
    EmbeddedJvm::startInBackground(KLONDIKE_JAVA_JAR, EmbeddedJvm::compactOptions(), [&] {
        startedOn = std::this_thread::get_id();
        onStartedRan = true;
    });

    // Straight away, from a worker and from here: the VM takes far longer than this to start.
    std::atomic<bool> workerHadEnv = false;
    std::thread worker([&] { workerHadEnv = JavaBridge::getEnv() != nullptr; });
    EXPECT_NE(JavaBridge::getActivity(), nullptr);
    EXPECT_TRUE(EmbeddedJvm::isRunning());
    worker.join();
    EXPECT_TRUE(workerHadEnv);
    if (first) {
        EXPECT_TRUE(onStartedRan);
        EXPECT_NE(startedOn, std::this_thread::get_id());
    }

    // The starting thread left the VM; the callers stay attached and keep working.
    JNIEnv* env = JavaBridge::getEnv();
    ASSERT_NE(env, nullptr);
    jclass found = JavaBridge::findClass(EmbeddedJvm::kActivityClass);
    EXPECT_NE(found, nullptr);
    if (found) {
        env->DeleteLocalRef(found);
    }
}

} // namespace
