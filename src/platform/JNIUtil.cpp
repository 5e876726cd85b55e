/*
 * Connects C++ and Java in both directions. Calls into static Java methods pick an overload by
 * argument types, and each overload pairs those types with a fixed JNI signature text before
 * handing over to JavaBridge. For the other direction, a native function is bound to a Java
 * method: an enumeration value is turned into its signature text through a table, and the text
 * form then looks up the class and registers the function. No state is kept between calls.
 */
#include "platform/JNIUtil.h"

#include "app/GameLog.h"
#include "engine/base/Log.h"
#include "engine/jni/JavaBridge.h"

#include <array>
#include <stdexcept>

using engine::JavaBridge;

namespace {

using Signature = JNIUtil::JMethodSignature;

// One row of the table below. The array's size is written out, so a new row needs the number
// raised with it; a size larger than the rows would leave entries with a null text.
struct SignatureText {
    Signature signature;
    const char* text;
};

// Constant-initialised, so that a static initialiser of another file that registers a callback
// finds it filled; only registration reads it.
constexpr std::array<SignatureText, 12> signatureTable{{
    {Signature::NoArgs, "()V"},
    {Signature::Bool, "(Z)V"},
    {Signature::Int, "(I)V"},
    {Signature::String, "(Ljava/lang/String;)V"},
    {Signature::StringArray, "([Ljava/lang/String;)V"},
    {Signature::IntString, "(ILjava/lang/String;)V"},
    {Signature::IntStringArray, "(I[Ljava/lang/String;)V"},
    {Signature::StringBool, "(Ljava/lang/String;Z)V"},
    {Signature::StringString, "(Ljava/lang/String;Ljava/lang/String;)V"},
    {Signature::StringStringString, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {Signature::StringStringInt, "(Ljava/lang/String;Ljava/lang/String;I)V"},
    {Signature::IntStringString, "(ILjava/lang/String;Ljava/lang/String;)V"},
}};

// The signature text of a value; throws std::out_of_range, as a map's at() would, for a value
// outside the enumeration.
const char* signatureText(Signature signature) {
    for (const SignatureText& entry : signatureTable) {
        if (entry.signature == signature) {
            return entry.text;
        }
    }
    // Reached when an enumerator has no row in the table, or when an integer outside the
    // enumeration was cast to it.
    throw std::out_of_range("map::at:  key not found");
}

} // namespace

void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName) {
    JavaBridge::callStaticWithSignature<void>(className, methodName, "()V");
}

void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName,
                                   const std::string& text) {
    JavaBridge::callStaticWithSignature<void>(className, methodName, "(Ljava/lang/String;)V", text);
}

// Needed beside the std::string overload: without it a string literal would choose the bool
// overload, because pointer to bool is a built-in conversion and is preferred to constructing a
// std::string.
void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName,
                                   const char* text) {
    JavaBridge::callStaticWithSignature<void>(className, methodName, "(Ljava/lang/String;)V", text);
}

void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName, bool flag) {
    JavaBridge::callStaticWithSignature<void>(className, methodName, "(Z)V", flag);
}

void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName, std::string a,
                                   std::string b) {
    JavaBridge::callStaticWithSignature<void>(className, methodName,
                                              "(Ljava/lang/String;Ljava/lang/String;)V", a, b);
}

void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName,
                                   const std::vector<std::string>& texts) {
    JavaBridge::callStaticWithSignature<void>(className, methodName, "([Ljava/lang/String;)V",
                                              texts);
}

// This parameter list has no row in the signature table, which serves callbacks only; calls into
// Java spell out their own text.
void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName, std::string text,
                                   const std::vector<std::string>& texts) {
    JavaBridge::callStaticWithSignature<void>(
        className, methodName, "(Ljava/lang/String;[Ljava/lang/String;)V", text, texts);
}

// The D in the signature is the Java double in third place; the arguments must follow in exactly
// the order the text lists them.
void JNIUtil::callStaticVoidMethod(const char* className, const char* methodName, std::string a,
                                   std::string b, double number, std::string c, std::string d) {
    JavaBridge::callStaticWithSignature<void>(
        className, methodName,
        "(Ljava/lang/String;Ljava/lang/String;DLjava/lang/String;Ljava/lang/String;)V", a, b,
        number, c, d);
}

bool JNIUtil::callStaticBoolMethod(const char* className, const char* methodName) {
    return JavaBridge::callStaticWithSignature<bool>(className, methodName, "()Z");
}

std::string JNIUtil::callStaticStringMethod(const char* className, const char* methodName) {
    return JavaBridge::callStaticWithSignature<std::string>(className, methodName,
                                                            "()Ljava/lang/String;");
}

void JNIUtil::registerNativeCallBack(const char* className, const char* methodName,
                                     JMethodSignature signature, void* callback) {
    // Throws for a value outside the table, before anything is registered.
    const char* text = signatureText(signature);
    // The text is a const char*, so this picks the overload below and does not call itself again.
    registerNativeCallBack(className, methodName, text, callback);
}

void JNIUtil::registerNativeCallBack(const char* className, const char* methodName,
                                     const char* signature, void* callback) {
    // Logged rather than asserted: registration takes its neutral result in every build.
    if (!className || !methodName || !signature || !callback) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "JNIUtil: cannot register %s.%s%s: a class, a name, a signature and a "
                         "function are all needed",
                         className ? className : "(null)", methodName ? methodName : "(null)",
                         signature ? signature : "(null)");
        return;
    }
    JNIEnv* env = JavaBridge::getEnv();
    if (!env) {
        // Without an environment no JNI call can be made, so the method stays unregistered and the
        // caller gets no sign of it from here.
        return;
    }
    // FindClass searches with the class loader of the calling Java code. On a thread attached from
    // native code that is the system loader, which does not know the app's own classes.
    jclass classRef = env->FindClass(className);
    if (!classRef) {
        // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        env->ExceptionClear(); // NoClassDefFoundError, reported below
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "JNIUtil: cannot register %s.%s%s: class not found", className, methodName,
                         signature);
        return;
    }
    // The casts serve JNI headers that declare these fields as char*. JNI does not check the
    // function pointer against the text: for "(Ljava/lang/String;I)V" the function must take
    // JNIEnv*, the class or object, a jstring and a jint.
    JNINativeMethod method{const_cast<char*>(methodName), const_cast<char*>(signature), callback};
    if (env->RegisterNatives(classRef, &method, 1) != JNI_OK) {
        env->ExceptionClear(); // NoSuchMethodError, reported below
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "JNIUtil: cannot register %s.%s%s: no such native method", className,
                         methodName, signature);
    }
    // Runs after success and failure alike. On a native thread that stays attached, local
    // references would otherwise pile up until it detaches.
    env->DeleteLocalRef(classRef);
}
