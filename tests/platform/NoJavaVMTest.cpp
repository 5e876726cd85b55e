// A process whose Java VM could not be started: every Java call takes its neutral result.
#include "engine/jni/EmbeddedJvm.h"
#include "engine/jni/JavaBridge.h"
#include "platform/DeviceUtil.h"
#include "platform/JNIUtil.h"
#include "platform/MyGamesNativecall.h"
#include "platform/dimension.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::LogCapture;

using engine::JavaBridge;

void JNICALL unusedCallback(JNIEnv*, jclass) {}

TEST(NoJavaVMTest, MissingJavaSideStartsNoVMAndEveryCallIsNeutralWithOneLogLine) {
    // A process gets one attempt at a VM: the first start says why it failed; a repeat of this
    // test in the same process (--gtest_repeat) meets a start that changes and says nothing.
    static bool attempted = false;
    const int reasons = attempted ? 0 : 1;
    attempted = true;

    LogCapture log;
    EXPECT_FALSE(engine::EmbeddedJvm::start("/nonexistent/klondike.jar"));
    EXPECT_FALSE(engine::EmbeddedJvm::isRunning());
    EXPECT_EQ(JavaBridge::getJavaVM(), nullptr);
    EXPECT_EQ(log.count("EmbeddedJvm: no Java side at \"/nonexistent/klondike.jar\""), reasons)
        << log.all();

    std::thread worker([] {
        EXPECT_EQ(JavaBridge::getEnv(), nullptr);
        EXPECT_FALSE(JNIUtil::callStaticBoolMethod("quillmoss/Any", "any"));
        EXPECT_EQ(JNIUtil::callStaticStringMethod("quillmoss/Any", "any"), "");
        JNIUtil::callStaticVoidMethod("quillmoss/Any", "any", std::vector<std::string>{"x"});
        EXPECT_EQ(JavaBridge::callStatic<float>("quillmoss/Any", "any", 1), 0.0f);
        EXPECT_TRUE(JavaBridge::callStatic<std::vector<float>>("quillmoss/Any", "any").empty());
    });
    worker.join();
    EXPECT_EQ(DeviceUtil::getShortVersionString(), "");
    MyGamesNativecall::accessFreecell();
    JNIUtil::registerNativeCallBack("quillmoss/Any", "any", JNIUtil::JMethodSignature::NoArgs,
                                    reinterpret_cast<void*>(&unusedCallback));
    EXPECT_EQ(JavaBridge::getActivity(), nullptr);

    // The bridge says once per process that it has no VM (perhaps in an earlier test), and the
    // calls themselves log nothing.
    EXPECT_LE(log.count("no Java VM"), 1) << log.all();
    EXPECT_EQ(log.size(), static_cast<std::size_t>(reasons + log.count("no Java VM"))) << log.all();

    // A process gets one attempt: a later start with a good class path changes nothing.
    EXPECT_FALSE(engine::EmbeddedJvm::start(KLONDIKE_JAVA_JAR));
    EXPECT_EQ(JavaBridge::getJavaVM(), nullptr);
}

// The density reads as 0 without the Java side: dividing by it gives infinities, multiplying 0.
TEST(NoJavaVMTest, UnreadableDensityGivesInfinitiesAndZeros) {
    EXPECT_EQ(DimensionUtil::getScaleFactor(), 0.0f);
    const auto toPoints = dimension::trip<dimension::NativeRawScreen, dimension::NativePoint>(9, 4);
    const auto toPixels = dimension::trip<dimension::NativePoint, dimension::NativeRawScreen>(9, 4);
    const auto sceneToPoints = dimension::trip<dimension::ScenePoint, dimension::NativePoint>(9, 4);
    const auto pointsToScene = dimension::trip<dimension::NativePoint, dimension::ScenePoint>(9, 4);
    EXPECT_TRUE(std::isinf(toPoints.first) && std::isinf(toPoints.second));
    EXPECT_TRUE(std::isinf(sceneToPoints.first) && std::isinf(sceneToPoints.second));
    EXPECT_EQ(toPixels, std::pair(0.0f, 0.0f));
    EXPECT_EQ(pointsToScene, std::pair(0.0f, 0.0f));
}

} // namespace
