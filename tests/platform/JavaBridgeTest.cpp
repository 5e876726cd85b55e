/*
 * Exercises the C++ to Java call bridge against a Java VM that must already be running when the
 * tests start. Most tests call static methods of a Java probe class and compare either the
 * returned value or the text the probe kept of its last call. That text is state shared between
 * calls, so it has to be read back before the next call is made.
 */
#include "engine/jni/JavaBridge.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Set by the test program's main once the Java VM has started.
extern std::string localeAfterJavaStart;

namespace {

using test_support::LogCapture;

using engine::JavaBridge;

constexpr const char* kProbe = "probe/ArgumentProbe";

std::string lastProbeCall() {
    return JavaBridge::callStatic<std::string>(kProbe, "last");
}

enum class BannerPosition : int { Bottom = 0, Top = 1 };

// The VM sets the process's locale from the environment while it starts; a user's decimal comma
// would then reach every number the program writes as text (the suspended game's record).
TEST(JavaBridgeTest, StartingTheJavaVMLeavesTheProcessLocaleAsItWas) {
    EXPECT_EQ(localeAfterJavaStart, "C");
}

TEST(JavaBridgeTest, DerivedSignaturesCarryEveryArgumentType) {
    // The enum travels as its underlying int, so Top arrives as 1. The next call passes a
    // std::string and a plain 0 in the same places and must reach the same Java method.
    JavaBridge::callStatic(kProbe, "banner", 7, "unit-a", BannerPosition::Top, 1);
    EXPECT_EQ(lastProbeCall(), "banner(7,unit-a,1,1)");
    JavaBridge::callStatic(kProbe, "banner", 8, std::string("unit-b"), 0, 2);
    EXPECT_EQ(lastProbeCall(), "banner(8,unit-b,0,2)");
    JavaBridge::callStatic(kProbe, "idFlag", 3, true);
    EXPECT_EQ(lastProbeCall(), "idFlag(3,true)");
    // The cast gives the null a string type to derive the signature from; a bare nullptr has none.
    // Java must see null, not an empty string.
    JavaBridge::callStatic(kProbe, "text", static_cast<const char*>(nullptr));
    EXPECT_EQ(lastProbeCall(), "text(null)");
}

TEST(JavaBridgeTest, ResultsOfEachTypeComeBack) {
    EXPECT_EQ(JavaBridge::callStatic<int>(kProbe, "twice", -21), -42);
    EXPECT_FLOAT_EQ(JavaBridge::callStatic<float>(kProbe, "half", 3.0f), 1.5f);
    EXPECT_TRUE(JavaBridge::callStatic<bool>(kProbe, "yes"));
    EXPECT_EQ(JavaBridge::callStatic<std::vector<float>>(kProbe, "floats", 4),
              (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f}));
    EXPECT_TRUE(JavaBridge::callStatic<std::vector<float>>(kProbe, "floats", 0).empty());
    EXPECT_TRUE(JavaBridge::callStatic<std::vector<float>>(kProbe, "noFloats").empty());
}

TEST(JavaBridgeTest, WrongTypesFindNoMethodAndGiveNeutralResults) {
    LogCapture log;
    // The float argument and int result derive the signature (F)I, which the probe lacks, so the
    // call yields 0 rather than converting 1.0f.
    EXPECT_EQ(JavaBridge::callStatic<int>(kProbe, "twice", 1.0f), 0);
    EXPECT_TRUE(JavaBridge::callStatic<std::vector<float>>(kProbe, "floats", true).empty());
    EXPECT_EQ(log.count("cannot find static method probe/ArgumentProbe.twice(F)I"), 1) << log.all();
    EXPECT_EQ(log.count("cannot find static method probe/ArgumentProbe.floats(Z)[F"), 1)
        << log.all();
}

TEST(JavaBridgeTest, NativeThreadsFindAppClassesAndShareTheActivity) {
    // This reference is used on another thread below, which JNI permits for global references but
    // not for local ones.
    jobject activity = JavaBridge::getActivity();
    ASSERT_NE(activity, nullptr);
    ASSERT_NE(JavaBridge::getClassLoader(), nullptr);

    bool isDesktopActivity = false;
    std::vector<float> box;
    std::thread worker([&] {
        // A JNIEnv belongs to one thread, so the worker must ask for its own.
        JNIEnv* env = JavaBridge::getEnv();
        if (jclass activityClass = JavaBridge::findClass("quillmoss/desktop/DesktopActivity")) {
            isDesktopActivity = env->IsInstanceOf(activity, activityClass);
            env->DeleteLocalRef(activityClass);
        }
        box = JavaBridge::callStatic<std::vector<float>>(
            "quillmoss/firebase/admob/FirebaseAdMobBannerAdHelper", "getBoundingBox", 999);
    });
    // Joining first makes the worker's writes to the captured locals visible to the checks below.
    worker.join();

    EXPECT_TRUE(isDesktopActivity);
    EXPECT_EQ(box, (std::vector<float>{0, 1280, 720, 0})); // no such banner, default window
}

} // namespace
