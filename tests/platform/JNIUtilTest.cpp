/*
 * Drives JNIUtil's static calls and callback registration against small Java probe classes in a
 * real VM. For calls into Java, a test makes the call and then asks the probe what arrived, or
 * reads the log when the call could not be made. For calls out of Java, it registers one native
 * function, lets Java fire it and looks at a global record. A recorder placed in the thread's JNI
 * function table shows which Java objects were requested, and the last tests repeat calls on
 * native threads to check local references and detachment. The probe's memory and the global
 * record are shared, so tests that compare them reset or overwrite them first.
 */
#include "platform/JNIUtil.h"

#include "StdoutCapture.h"
#include "engine/jni/JavaBridge.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::LogCapture;

constexpr const char* kProbe = "probe/ArgumentProbe";

// Asks the probe to describe the last call it received. The answer comes back through JNIUtil too,
// so a broken string result also fails the tests that use this. Empty means that nothing has
// arrived since the last reset.
std::string lastProbeCall() {
    return JNIUtil::callStaticStringMethod(kProbe, "last");
}

// One call and the probe's expected description of it: the Java method name, then the arguments in
// parentheses. A list is written as its length and its elements, so "0:[]" cannot be confused with
// a list that holds one empty text.
struct ShapeCase {
    const char* name;
    std::function<void()> call;
    const char* received;
};

TEST(JNIUtilTest, EveryArgumentShapeReachesJavaWithItsValues) {
    // The same Java method is reached with both std::string and const char*, and the mixed shapes
    // show that the argument order is kept. The number 2.5 is exact in binary, so its printed form
    // does not depend on rounding.
    const std::vector<ShapeCase> cases = {
        {"no arguments", [] { JNIUtil::callStaticVoidMethod(kProbe, "noArgs"); }, "noArgs()"},
        {"std::string, not ASCII",
         [] { JNIUtil::callStaticVoidMethod(kProbe, "text", std::string("カード 10♥")); },
         "text(カード 10♥)"},
        {"const char*", [] { JNIUtil::callStaticVoidMethod(kProbe, "text", "plain"); },
         "text(plain)"},
        {"true", [] { JNIUtil::callStaticVoidMethod(kProbe, "flag", true); }, "flag(true)"},
        {"false", [] { JNIUtil::callStaticVoidMethod(kProbe, "flag", false); }, "flag(false)"},
        {"two texts",
         [] { JNIUtil::callStaticVoidMethod(kProbe, "twoTexts", std::string("first"), "second"); },
         "twoTexts(first,second)"},
        {"empty list",
         [] { JNIUtil::callStaticVoidMethod(kProbe, "list", std::vector<std::string>{}); },
         "list(0:[])"},
        {"three texts in list order",
         [] {
             JNIUtil::callStaticVoidMethod(kProbe, "list",
                                           std::vector<std::string>{"zero", "one", "two"});
         },
         "list(3:[zero|one|two])"},
        {"text and list",
         [] {
             JNIUtil::callStaticVoidMethod(kProbe, "textAndList", "head",
                                           std::vector<std::string>{"x", "y"});
         },
         "textAndList(head,2:[x|y])"},
        {"text and empty list",
         [] {
             JNIUtil::callStaticVoidMethod(kProbe, "textAndList", "head",
                                           std::vector<std::string>{});
         },
         "textAndList(head,0:[])"},
        {"five arguments, the number third",
         [] { JNIUtil::callStaticVoidMethod(kProbe, "five", "a", "b", 2.5, "c", "d"); },
         "five(a,b,2.5,c,d)"},
    };
    for (const ShapeCase& shape : cases) {
        SCOPED_TRACE(shape.name);
        // Without the reset, a call that never arrived could be judged by what an earlier call
        // left in the probe.
        JNIUtil::callStaticVoidMethod(kProbe, "reset");
        shape.call();
        EXPECT_EQ(lastProbeCall(), shape.received);
    }
}

// Both true and false are asked for, since a helper that returned a fixed value would pass with
// one of them alone.
TEST(JNIUtilTest, BoolAndStringResultsComeBackAndNullReadsAsEmpty) {
    EXPECT_TRUE(JNIUtil::callStaticBoolMethod(kProbe, "yes"));
    EXPECT_FALSE(JNIUtil::callStaticBoolMethod(kProbe, "no"));
    EXPECT_EQ(JNIUtil::callStaticStringMethod(kProbe, "greeting"), "ok");
    EXPECT_EQ(JNIUtil::callStaticStringMethod(kProbe, "nothing"), "");
}

// Records, on the calling thread, the Java strings and arrays that native code asks the VM to
// create, by swapping the thread's JNI function table for one that notes and forwards.
class JavaObjectRecorder {
public:
    // The replacements go into a full copy of the table, so the other JNI functions still reach
    // the VM directly. A JNIEnv belongs to one thread, so create and destroy the recorder on the
    // thread whose env it is given. The active pointer is set before the swap because the
    // replacements use it without a check.
    explicit JavaObjectRecorder(JNIEnv* env)
        : env(env)
        , original(env->functions) {
        table = *original;
        table.NewStringUTF = &newStringUTF;
        table.NewObjectArray = &newObjectArray;
        active = this;
        env->functions = &table;
    }
    // Undoes the constructor in reverse: the VM's own table goes back first, so no replacement can
    // run once active is null.
    ~JavaObjectRecorder() {
        env->functions = original;
        active = nullptr;
    }

    // The texts requested, in order, including one that was then refused.
    std::vector<std::string> strings;
    // The number of object arrays requested; their contents are not noted.
    int arrays = 0;
    // A text the VM is made to refuse, as it would when out of memory.
    std::string refused;

private:
    static jstring JNICALL newStringUTF(JNIEnv* env, const char* text) {
        // Noted before the refusal is decided, so a refused text is the last entry unless
        // something is requested after it. A null text is noted as an empty one.
        active->strings.emplace_back(text ? text : "");
        // The first check keeps refusal off by default; without it, an empty argument would equal
        // the unset refused text.
        if (!active->refused.empty() && active->refused == active->strings.back()) {
            // A real failure of NewStringUTF returns null with an OutOfMemoryError pending, so
            // both halves are reproduced. Deleting the local reference afterwards is fine, as
            // DeleteLocalRef is among the few JNI functions allowed while an exception is pending.
            jclass error = active->original->FindClass(env, "java/lang/OutOfMemoryError");
            active->original->ThrowNew(env, error, "probe refused a string");
            active->original->DeleteLocalRef(env, error);
            return nullptr;
        }
        return active->original->NewStringUTF(env, text);
    }
    static jobjectArray JNICALL newObjectArray(JNIEnv* env, jsize length, jclass type,
                                               jobject initial) {
        ++active->arrays;
        return active->original->NewObjectArray(env, length, type, initial);
    }

    // JNI functions are plain function pointers with no room for an object, so the replacements
    // find their recorder here. Keep to one recorder at a time: a second would take this pointer
    // over and clear it when it ends.
    static inline JavaObjectRecorder* active = nullptr;
    JNIEnv* env;
    const JNINativeInterface_* original;
    // The env points at this member while the recorder lives, so the recorder must stay where it
    // was built and not be copied.
    JNINativeInterface_ table;
};

TEST(JNIUtilTest, MissingClassOrMethodGivesNeutralResultsAndCreatesNoArgument) {
    LogCapture log;
    // Declared before the calls and kept to the end of the test, so a request made by any of the
    // calls below is seen.
    JavaObjectRecorder recorder(engine::JavaBridge::getEnv());

    EXPECT_FALSE(JNIUtil::callStaticBoolMethod("probe/Missing", "yes"));
    EXPECT_EQ(JNIUtil::callStaticStringMethod(kProbe, "missing"), "");
    JNIUtil::callStaticVoidMethod("probe/Missing", "list",
                                  std::vector<std::string>{"argument-1", "argument-2"});
    JNIUtil::callStaticVoidMethod(kProbe, "missing", "argument-3", "argument-4", 1.0, "argument-5",
                                  "argument-6");
    // Right name, wrong shape: a (Z)V method that Java does not have.
    JNIUtil::callStaticVoidMethod(kProbe, "text", true);

    EXPECT_EQ(recorder.arrays, 0);
    // Only texts with the "argument-" prefix are looked for, so strings that a lookup may need for
    // itself do not fail the test.
    for (const std::string& text : recorder.strings) {
        EXPECT_EQ(text.find("argument-"), std::string::npos) << text;
    }
    // The missing class is named by two calls, one bool and one void. The missing method is
    // likewise named by two, one string and one five-argument call. The wrong shape is tried once,
    // and its log line must carry the signature that was looked up.
    EXPECT_EQ(log.count("cannot find class \"probe/Missing\""), 2) << log.all();
    EXPECT_EQ(log.count("cannot find static method probe/ArgumentProbe.missing"), 2) << log.all();
    EXPECT_EQ(log.count("cannot find static method probe/ArgumentProbe.text(Z)V"), 1) << log.all();
}

TEST(JNIUtilTest, ArgumentTheVMCannotMakeStopsTheCallBeforeAnyFurtherJavaObject) {
    struct RefusedCase {
        const char* name;
        std::function<void()> call;
    };
    // The refused text stands first in a plain argument pair, in a longer list of arguments,
    // before a list and inside a list, so each way of building arguments has to stop by itself.
    const std::vector<RefusedCase> cases = {
        {"first of two texts",
         [] { JNIUtil::callStaticVoidMethod(kProbe, "twoTexts", "refused", "after-1"); }},
        {"first of five arguments",
         [] {
             JNIUtil::callStaticVoidMethod(kProbe, "five", "refused", "after-1", 1.0, "after-2",
                                           "after-3");
         }},
        {"text before a list",
         [] {
             JNIUtil::callStaticVoidMethod(kProbe, "textAndList", "refused",
                                           std::vector<std::string>{"after-1"});
         }},
        {"element of a list", [] {
             JNIUtil::callStaticVoidMethod(kProbe, "list",
                                           std::vector<std::string>{"refused", "after-1"});
         }}};
    JNIEnv* env = engine::JavaBridge::getEnv();
    for (const RefusedCase& refusedCase : cases) {
        SCOPED_TRACE(refusedCase.name);
        JNIUtil::callStaticVoidMethod(kProbe, "reset");
        LogCapture log;
        std::vector<std::string> made;
        {
            // The recorder ends with this block, so the checks below run on the VM's own table.
            // The strings are copied out first because they go with it.
            JavaObjectRecorder recorder(env);
            recorder.refused = "refused";
            refusedCase.call();
            made = recorder.strings;
        }
        // Checked before lastProbeCall, because an ordinary JNI call must not be made while an
        // exception is pending.
        EXPECT_FALSE(env->ExceptionCheck());
        // Guards the call to back() below, which needs at least one entry.
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back(), "refused") << "a Java string was made after the refused one";
        EXPECT_EQ(lastProbeCall(), "");
        EXPECT_EQ(log.count("threw java.lang.OutOfMemoryError: probe refused a string"), 1)
            << log.all();
    }
}

TEST(JNIUtilTest, ExceptionFromJavaIsLoggedAndClearedSoTheNativeThreadStaysUsable) {
    LogCapture log;
    // The flags and the text start with values the checks reject, so a step that did not run
    // cannot pass for a good result.
    bool pendingAfterVoid = true;
    bool pendingAfterString = true;
    std::string textResult = "unset";
    std::string laterCall;
    std::thread worker([&] {
        JNIEnv* env = engine::JavaBridge::getEnv();
        JNIUtil::callStaticVoidMethod(kProbe, "fails");
        pendingAfterVoid = env->ExceptionCheck();
        textResult = JNIUtil::callStaticStringMethod(kProbe, "failsWithText");
        pendingAfterString = env->ExceptionCheck();
        // The probe is called again on the same thread after both failures; an exception left
        // pending would make this call invalid.
        JNIUtil::callStaticVoidMethod(kProbe, "noArgs");
        laterCall = lastProbeCall();
    });
    // The worker only stores its results. Joining first makes them complete and visible to the
    // checks below.
    worker.join();

    EXPECT_FALSE(pendingAfterVoid);
    EXPECT_FALSE(pendingAfterString);
    EXPECT_EQ(textResult, "");
    EXPECT_EQ(laterCall, "noArgs()");
    EXPECT_EQ(log.count("probe/ArgumentProbe.fails threw java.lang.IllegalStateException: probe "
                        "failure"),
              1)
        << log.all();
    EXPECT_EQ(log.count("probe/ArgumentProbe.failsWithText threw java.lang.IllegalStateException"),
              1)
        << log.all();
}

// What the native function last received, with a count that tells "never called" apart from
// "called with zero and empty texts".
struct NativeCallbackRecord {
    int calls = 0;
    int number = 0;
    std::string a;
    std::string b;
};
// Global because a JNI function is given no context of its own. Tests that read it assign a fresh
// record first.
NativeCallbackRecord nativeCallbackRecord;

// The characters belong to the VM until they are released, so they are copied before that. The
// text must not be null.
std::string copyJavaString(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string copy = chars;
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

// The jclass parameter is there because Java declares the method static. The remaining parameters
// must agree with the signature used at registration; the function is passed as an untyped
// pointer, so the compiler cannot notice a mismatch.
void JNICALL recordNativeCallback(JNIEnv* env, jclass, jint number, jstring a, jstring b) {
    ++nativeCallbackRecord.calls;
    nativeCallbackRecord.number = number;
    nativeCallbackRecord.a = copyJavaString(env, a);
    nativeCallbackRecord.b = copyJavaString(env, b);
}

void* callbackPointer() {
    return reinterpret_cast<void*>(&recordNativeCallback);
}

// Runs while the test program's statics are initialised, before main starts the Java VM, and so
// possibly before the statics of the file that holds the signature table.
const bool signatureFoundDuringStaticInitialisation = [] {
    // Only std::out_of_range, thrown when the signature lookup fails, is turned into false;
    // whether the method was really bound is not judged here. Any other exception would leave a
    // static initialiser and terminate the program.
    try {
        JNIUtil::registerNativeCallBack("probe/NativeTarget", "callback",
                                        JNIUtil::JMethodSignature::IntStringString,
                                        callbackPointer());
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}();

// The outcome is kept in a constant and judged here, since no test is running yet while statics
// are initialised.
TEST(JNIUtilTest, SignatureTableIsFilledBeforeOtherFilesStaticInitialisers) {
    EXPECT_TRUE(signatureFoundDuringStaticInitialisation);
}

// The number 11 is written out to pin the enum's numeric value. An entry inserted ahead of it
// would leave code that uses the name compiling, but would make this test fail.
TEST(JNIUtilTest, SignatureValue11RegistersAWorkingIntStringStringMethod) {
    nativeCallbackRecord = {};
    JNIUtil::registerNativeCallBack("probe/NativeTarget", "callback",
                                    static_cast<JNIUtil::JMethodSignature>(11), callbackPointer());
    engine::JavaBridge::callStatic<void>("probe/NativeTarget", "fire", 7, "left", "right");

    EXPECT_EQ(nativeCallbackRecord.calls, 1);
    EXPECT_EQ(nativeCallbackRecord.number, 7);
    EXPECT_EQ(nativeCallbackRecord.a, "left");
    EXPECT_EQ(nativeCallbackRecord.b, "right");
}

TEST(JNIUtilTest, SignatureValue12ThrowsAndRegistersNothing) {
    nativeCallbackRecord = {};
    EXPECT_THROW(JNIUtil::registerNativeCallBack("probe/NativeTarget", "unregistered",
                                                 static_cast<JNIUtil::JMethodSignature>(12),
                                                 callbackPointer()),
                 std::out_of_range);

    LogCapture log;
    // The VM throws UnsatisfiedLinkError when a native method has nothing bound to it, so this
    // shows from the Java side that the registration left no trace. A binding lasts beyond the
    // test that makes it, so no test may successfully bind "unregistered".
    engine::JavaBridge::callStatic<void>("probe/NativeTarget", "fireUnregistered", 1, "a", "b");
    EXPECT_EQ(nativeCallbackRecord.calls, 0);
    EXPECT_EQ(log.count("fireUnregistered threw java.lang.UnsatisfiedLinkError"), 1) << log.all();
}

TEST(JNIUtilTest, RegistrationWithANullArgumentRegistersNothingAndLogs) {
    struct NullCase {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<NullCase> cases = {
        {"class",
         [] {
             JNIUtil::registerNativeCallBack(nullptr, "callback",
                                             JNIUtil::JMethodSignature::IntStringString,
                                             callbackPointer());
         }},
        {"method",
         [] {
             JNIUtil::registerNativeCallBack("probe/NativeTarget", nullptr,
                                             JNIUtil::JMethodSignature::IntStringString,
                                             callbackPointer());
         }},
        {"function",
         [] {
             JNIUtil::registerNativeCallBack("probe/NativeTarget", "unregistered",
                                             JNIUtil::JMethodSignature::IntStringString, nullptr);
         }},
        {"signature text", [] {
             // A null pointer cannot convert to the enum, so this picks the overload that takes
             // the signature as text.
             JNIUtil::registerNativeCallBack("probe/NativeTarget", "unregistered", nullptr,
                                             callbackPointer());
         }}};
    JNIEnv* env = engine::JavaBridge::getEnv();
    for (const NullCase& nullCase : cases) {
        SCOPED_TRACE(nullCase.name);
        // A new capture for each case, so the expected count of 1 belongs to that case alone.
        LogCapture log;
        nullCase.call();
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(log.count("JNIUtil: cannot register"), 1) << log.all();
    }
    LogCapture log;
    nativeCallbackRecord = {};
    // Three of the four cases named this method or its class; one call after the loop shows that
    // none of them bound it.
    engine::JavaBridge::callStatic<void>("probe/NativeTarget", "fireUnregistered", 1, "a", "b");
    EXPECT_EQ(nativeCallbackRecord.calls, 0);
    EXPECT_EQ(log.count("fireUnregistered threw java.lang.UnsatisfiedLinkError"), 1) << log.all();
}

TEST(JNIUtilTest, RegistrationThatCannotBeDoneRegistersNothingAndLogs) {
    LogCapture log;
    JNIEnv* env = engine::JavaBridge::getEnv();
    JNIUtil::registerNativeCallBack("probe/Missing", "callback",
                                    JNIUtil::JMethodSignature::IntStringString, callbackPointer());
    // A failed class lookup in JNI leaves a Java exception pending, which must be cleared before
    // control returns here.
    EXPECT_FALSE(env->ExceptionCheck());
    // The class exists but has no native method of this shape.
    JNIUtil::registerNativeCallBack("probe/NativeTarget", "unregistered", "(Z)V",
                                    callbackPointer());
    // RegisterNatives raises NoSuchMethodError when no native method matches, so this path has an
    // exception of its own to clear.
    EXPECT_FALSE(env->ExceptionCheck());

    EXPECT_EQ(log.count("cannot register probe/Missing.callback"), 1) << log.all();
    EXPECT_EQ(log.count("cannot register probe/NativeTarget.unregistered(Z)V"), 1) << log.all();
}

// -Xcheck:jni (on in this process) warns on descriptor 1 once a frame holds more local
// references than it was given room for (the frame's capacity plus the VM's slack of 32), and
// whenever a JNI call follows one that needed an exception check without one.
TEST(JNIUtilTest, AThousandCallsFromOneNativeThreadLeaveNoLocalReference) {
    constexpr jint kFrameCapacity = 16;
    // Covers the argument shapes, the three result kinds, a float array, a throwing method and
    // failed lookups, because early exits must release their references as well.
    const std::vector<std::function<void()>> calls = {
        [] { JNIUtil::callStaticVoidMethod(kProbe, "noArgs"); },
        [] { JNIUtil::callStaticVoidMethod(kProbe, "text", std::string("s")); },
        [] { JNIUtil::callStaticVoidMethod(kProbe, "text", "c"); },
        [] { JNIUtil::callStaticVoidMethod(kProbe, "flag", true); },
        [] { JNIUtil::callStaticVoidMethod(kProbe, "twoTexts", "a", "b"); },
        [] {
            JNIUtil::callStaticVoidMethod(kProbe, "list", std::vector<std::string>{"x", "y"});
        },
        [] {
            JNIUtil::callStaticVoidMethod(kProbe, "textAndList", "t", {"x", "y", "z"});
        },
        [] { JNIUtil::callStaticVoidMethod(kProbe, "five", "a", "b", 1.0, "c", "d"); },
        [] { JNIUtil::callStaticBoolMethod(kProbe, "yes"); },
        [] { JNIUtil::callStaticStringMethod(kProbe, "greeting"); },
        [] { JNIUtil::callStaticStringMethod(kProbe, "nothing"); },
        [] { JNIUtil::callStaticVoidMethod(kProbe, "fails"); },
        [] { JNIUtil::callStaticBoolMethod("probe/Missing", "yes"); },
        [] { JNIUtil::callStaticStringMethod(kProbe, "missing"); },
        [] { engine::JavaBridge::callStatic<std::vector<float>>(kProbe, "floats", 4); },
    };
    LogCapture quiet; // the failing shapes log on every call
    std::string leakWarning;
    std::string callWarnings;
    std::thread worker([&] {
        JNIEnv* env = engine::JavaBridge::getEnv();
        // First show that the check sees a leak at all: 60 references in a frame of 16.
        if (env->PushLocalFrame(kFrameCapacity) == JNI_OK) {
            StdoutCapture capture;
            // The limit is 16 + 32 = 48 references, so 60 pass it by 12. They are left undeleted
            // until PopLocalFrame frees them.
            for (int i = 0; i < 60; ++i) {
                env->NewStringUTF("leaked");
            }
            leakWarning = capture.finish();
            env->PopLocalFrame(nullptr);
        }
        // A new frame, so the 60 references released above do not count against the calls.
        if (env->PushLocalFrame(kFrameCapacity) == JNI_OK) {
            StdoutCapture capture;
            // With 15 shapes, 1000 calls make 66 full rounds and 10 more. A single shape that left
            // one reference per call would leave at least 66, which is past the limit of 48 even
            // if the others left none.
            for (int i = 0; i < 1000; ++i) {
                calls[static_cast<std::size_t>(i) % calls.size()]();
            }
            callWarnings = capture.finish();
            env->PopLocalFrame(nullptr);
        }
    });
    worker.join();

    EXPECT_NE(leakWarning.find("JNI local refs"), std::string::npos) << leakWarning;
    // Looks for any warning, not just the one about local references, so a missing exception check
    // is caught too.
    EXPECT_EQ(callWarnings.find("WARNING"), std::string::npos) << callWarnings;
}

TEST(JNIUtilTest, CallsWorkFromNativeThreadsWhichAreDetachedWhenTheyEnd) {
    // A native thread attached to the VM counts as a live Java thread, so one that stayed attached
    // would raise this number.
    const int threadsBefore = engine::JavaBridge::callStatic<int>(kProbe, "liveThreads");
    ASSERT_GT(threadsBefore, 0);

    constexpr int kThreads = 4;
    // Each worker writes only its own element, so no lock is needed.
    std::vector<int> correct(kThreads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &correct] {
            for (int i = 0; i < 50; ++i) {
                const bool stringOk = JNIUtil::callStaticStringMethod(kProbe, "greeting") == "ok";
                // Each thread sends its own range of numbers, 0 to 49, 100 to 149 and so on, so an
                // answer that reached the wrong thread would show. For t = 2 and i = 7 it sends
                // 207 and expects 414.
                const bool intOk = engine::JavaBridge::callStatic<int>(
                                       kProbe, "twice", t * 100 + i) == 2 * (t * 100 + i);
                correct[static_cast<std::size_t>(t)] += stringOk && intOk ? 1 : 0;
            }
        });
    }
    for (std::thread& worker : workers) {
        // join returns only once the thread has ended, so a detach made at thread exit is done
        // before the live threads are counted again.
        worker.join();
    }

    EXPECT_EQ(correct, std::vector<int>(kThreads, 50));
    EXPECT_EQ(engine::JavaBridge::callStatic<int>(kProbe, "liveThreads"), threadsBefore);
}

} // namespace
