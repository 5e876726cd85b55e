#pragma once

#include <string>
#include <vector>

// Calls into static methods of the app's Java classes for a fixed set of argument shapes, and
// registers native functions as implementations of Java `native` methods. Class paths are
// slash-separated ("quillmoss/common/DeviceUtil"); texts reach Java as modified UTF-8.
//
// Any thread may call: the engine's Java bridge attaches native threads and finds classes through
// the app's class loader. A class or method that cannot be found makes the call a no-op with its
// neutral result (false, an empty text) and creates no Java object; the bridge logs the lookup.
// An exception thrown by the Java method is logged and cleared, and the call takes its neutral
// result, so the thread stays usable for later calls.
class JNIUtil {
public:
    JNIUtil() = delete;

    // Signatures of void static methods that can be named when registering a native callback.
    enum class JMethodSignature : int {
        NoArgs,             // ()V
        Bool,               // (Z)V
        Int,                // (I)V
        String,             // (Ljava/lang/String;)V
        StringArray,        // ([Ljava/lang/String;)V
        IntString,          // (ILjava/lang/String;)V
        IntStringArray,     // (I[Ljava/lang/String;)V
        StringBool,         // (Ljava/lang/String;Z)V
        StringString,       // (Ljava/lang/String;Ljava/lang/String;)V
        StringStringString, // (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V
        StringStringInt,    // (Ljava/lang/String;Ljava/lang/String;I)V
        IntStringString,    // (ILjava/lang/String;Ljava/lang/String;)V
    };

    static void callStaticVoidMethod(const char* className, const char* methodName);
    static void callStaticVoidMethod(const char* className, const char* methodName,
                                     const std::string& text);
    static void callStaticVoidMethod(const char* className, const char* methodName,
                                     const char* text);
    static void callStaticVoidMethod(const char* className, const char* methodName, bool flag);
    static void callStaticVoidMethod(const char* className, const char* methodName, std::string a,
                                     std::string b);
    static void callStaticVoidMethod(const char* className, const char* methodName,
                                     const std::vector<std::string>& texts);
    static void callStaticVoidMethod(const char* className, const char* methodName,
                                     std::string text, const std::vector<std::string>& texts);
    // Java receives a, b, number, c, d in this order.
    static void callStaticVoidMethod(const char* className, const char* methodName, std::string a,
                                     std::string b, double number, std::string c, std::string d);

    static bool callStaticBoolMethod(const char* className, const char* methodName);
    // A null Java string reads as an empty text.
    static std::string callStaticStringMethod(const char* className, const char* methodName);

    // Registers `callback` as the Java native method. Call on a thread that came from Java (the
    // main thread): the class is found with the env's own lookup, not the app's class loader.
    // A signature value outside the enumeration throws std::out_of_range and registers nothing.
    // A null class, name, signature or function, a class that cannot be found, or a registration
    // the VM rejects, registers nothing and logs.
    static void registerNativeCallBack(const char* className, const char* methodName,
                                       JMethodSignature signature, void* callback);
    static void registerNativeCallBack(const char* className, const char* methodName,
                                       const char* signature, void* callback);
};
