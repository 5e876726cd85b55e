#pragma once

#include <jni.h>

#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// What a static-method lookup yields: the env of the calling thread, the class and the method.
struct JavaStaticMethod {
    JNIEnv* env = nullptr;
    jclass classRef = nullptr; // local reference, owned (and deleted) by the caller
    jmethodID methodID = nullptr;
};

// The engine's door to the Java side of the app: the process's Java VM, the env of the calling
// thread, class lookup through the app's class loader and the activity object, plus static calls
// whose JNI signature follows from the C++ types of their arguments and result.
//
// Any thread may call: a native thread is attached to the VM on its first call and detached when
// it ends. The VM, class loader and activity are handed over once, on the main thread, before
// other threads use the bridge. Without a VM every call takes its neutral result (nothing, false,
// 0, an empty text or array). A Java exception left pending by a lookup or a call is logged and
// cleared before the bridge returns, and that call takes its neutral result: a native thread never
// returns to Java, so a pending exception would break every later call on it.
class JavaBridge {
public:
    JavaBridge() = delete;

    // The VM is not owned: a process has one VM for its whole life.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The env of the calling thread (owned by the VM, valid on this thread only), attaching the
    // thread on first use; null without a VM.
    static JNIEnv* getEnv();
    // Detaches the calling thread now if the bridge attached it (a thread that came from Java
    // stays), so that a worker about to end leaves the VM when its owner says, not at some later
    // moment of its exit; a later call attaches it again.
    static void detachCurrentThread();

    // Keeps a global reference to the app's class loader (released when replaced). Main thread.
    static void setClassLoader(jobject classLoader);
    static jobject getClassLoader(); // global reference owned by the bridge; may be null
    // A local reference (owned by the caller) to the class at a slash-separated path such as
    // "quillmoss/common/DeviceUtil", found through the app's class loader so that the lookup works
    // on native threads too; null, logged, when it cannot be found.
    static jclass findClass(const char* classPath);

    // Keeps a global reference to the activity object (released when replaced). Main thread.
    static void setActivity(jobject activity);
    static jobject getActivity(); // global reference owned by the bridge; may be null

    // Looks up a static method; on failure logs, leaves `method` empty and returns false.
    static bool getStaticMethodInfo(JavaStaticMethod& method, const char* classPath,
                                    const char* methodName, const char* signature);

    // When an exception is pending on `env`, writes it to the log against the method it came
    // from, clears it and returns true.
    static bool clearException(JNIEnv* env, const char* classPath, const char* methodName);

    // Calls a public static method; the signature is derived from the types: int (and int-valued
    // enums) "I", bool "Z", float "F", double "D", text (`const char*`, std::string)
    // "Ljava/lang/String;", list of texts "[Ljava/lang/String;"; results may also be void and
    // std::vector<float> "[F". A null `const char*` reaches Java as null.
    template <typename Result = void, typename... Args>
    static Result callStatic(const char* classPath, const char* methodName, const Args&... args);

    // The same with the caller's signature text, for callers that name it themselves.
    template <typename Result = void, typename... Args>
    static Result callStaticWithSignature(const char* classPath, const char* methodName,
                                          const char* signature, const Args&... args);

    // The JNI signature that `callStatic<Result>(..., Args...)` uses.
    template <typename Result, typename... Args>
    static std::string signatureOf();
};

namespace detail {

template <typename T>
struct JavaTypeCode;
template <>
struct JavaTypeCode<void> {
    static constexpr const char* value = "V";
};
template <>
struct JavaTypeCode<bool> {
    static constexpr const char* value = "Z";
};
template <>
struct JavaTypeCode<int> {
    static constexpr const char* value = "I";
};
template <>
struct JavaTypeCode<float> {
    static constexpr const char* value = "F";
};
template <>
struct JavaTypeCode<double> {
    static constexpr const char* value = "D";
};
template <>
struct JavaTypeCode<std::string> {
    static constexpr const char* value = "Ljava/lang/String;";
};
template <>
struct JavaTypeCode<const char*> : JavaTypeCode<std::string> {};
template <>
struct JavaTypeCode<char*> : JavaTypeCode<std::string> {};
template <>
struct JavaTypeCode<std::vector<std::string>> {
    static constexpr const char* value = "[Ljava/lang/String;";
};
template <>
struct JavaTypeCode<std::vector<float>> {
    static constexpr const char* value = "[F";
};

template <typename T>
constexpr const char* javaTypeCode() {
    using Plain = std::decay_t<T>;
    if constexpr (std::is_enum_v<Plain>) {
        static_assert(sizeof(Plain) == sizeof(jint), "enums reach Java as int");
        return JavaTypeCode<int>::value;
    } else {
        return JavaTypeCode<Plain>::value;
    }
}

// Local references made for one call; deleted together when the call is over.
class LocalRefs {
public:
    explicit LocalRefs(JNIEnv* env)
        : env(env) {}
    LocalRefs(const LocalRefs&) = delete;
    LocalRefs& operator=(const LocalRefs&) = delete;
    ~LocalRefs();

    template <typename T>
    T keep(T ref) {
        if (ref) {
            refs.push_back(ref);
        }
        return ref;
    }

private:
    JNIEnv* env;
    std::vector<jobject> refs;
};

// A new Java string over the text's bytes (null for a null text); null with an exception pending
// when the VM cannot make it.
jstring newJavaString(JNIEnv* env, const char* text);
// A String[] of the list's texts; each element's local reference is released as soon as it is
// stored. Null with an exception pending when the VM cannot make it.
jobjectArray newJavaStringArray(JNIEnv* env, const std::vector<std::string>& texts);
// Copies the string's characters and deletes the reference; an empty text for null.
std::string takeJavaString(JNIEnv* env, jstring text);
// Copies the array's values and deletes the reference; an empty list for null.
std::vector<float> takeJavaFloatArray(JNIEnv* env, jfloatArray values);

inline jvalue toJavaValue(JNIEnv*, LocalRefs&, bool value) {
    jvalue v;
    v.z = value ? JNI_TRUE : JNI_FALSE;
    return v;
}
inline jvalue toJavaValue(JNIEnv*, LocalRefs&, int value) {
    jvalue v;
    v.i = value;
    return v;
}
inline jvalue toJavaValue(JNIEnv*, LocalRefs&, float value) {
    jvalue v;
    v.f = value;
    return v;
}
inline jvalue toJavaValue(JNIEnv*, LocalRefs&, double value) {
    jvalue v;
    v.d = value;
    return v;
}
inline jvalue toJavaValue(JNIEnv* env, LocalRefs& refs, const char* text) {
    jvalue v;
    v.l = refs.keep(newJavaString(env, text));
    return v;
}
inline jvalue toJavaValue(JNIEnv* env, LocalRefs& refs, const std::string& text) {
    return toJavaValue(env, refs, text.c_str());
}
inline jvalue toJavaValue(JNIEnv* env, LocalRefs& refs, const std::vector<std::string>& texts) {
    jvalue v;
    v.l = refs.keep(newJavaStringArray(env, texts));
    return v;
}
template <typename Enum>
requires std::is_enum_v<Enum> jvalue toJavaValue(JNIEnv*, LocalRefs&, Enum value) {
    jvalue v;
    v.i = static_cast<jint>(value);
    return v;
}

template <typename Result>
Result invokeStatic(const JavaStaticMethod& method, const jvalue* args, const char* classPath,
                    const char* methodName) {
    JNIEnv* env = method.env;
    if constexpr (std::is_void_v<Result>) {
        env->CallStaticVoidMethodA(method.classRef, method.methodID, args);
        JavaBridge::clearException(env, classPath, methodName);
    } else if constexpr (std::is_same_v<Result, bool>) {
        const jboolean result =
            env->CallStaticBooleanMethodA(method.classRef, method.methodID, args);
        return !JavaBridge::clearException(env, classPath, methodName) && result != JNI_FALSE;
    } else if constexpr (std::is_same_v<Result, int>) {
        const jint result = env->CallStaticIntMethodA(method.classRef, method.methodID, args);
        return JavaBridge::clearException(env, classPath, methodName) ? 0 : result;
    } else if constexpr (std::is_same_v<Result, float>) {
        const jfloat result = env->CallStaticFloatMethodA(method.classRef, method.methodID, args);
        return JavaBridge::clearException(env, classPath, methodName) ? 0.0f : result;
    } else if constexpr (std::is_same_v<Result, double>) {
        const jdouble result = env->CallStaticDoubleMethodA(method.classRef, method.methodID, args);
        return JavaBridge::clearException(env, classPath, methodName) ? 0.0 : result;
    } else if constexpr (std::is_same_v<Result, std::string>) {
        jobject result = env->CallStaticObjectMethodA(method.classRef, method.methodID, args);
        if (JavaBridge::clearException(env, classPath, methodName)) {
            return {};
        }
        return takeJavaString(env, static_cast<jstring>(result));
    } else {
        static_assert(std::is_same_v<Result, std::vector<float>>, "unsupported Java result type");
        jobject result = env->CallStaticObjectMethodA(method.classRef, method.methodID, args);
        if (JavaBridge::clearException(env, classPath, methodName)) {
            return {};
        }
        return takeJavaFloatArray(env, static_cast<jfloatArray>(result));
    }
}

} // namespace detail

template <typename Result, typename... Args>
std::string JavaBridge::signatureOf() {
    std::string signature = "(";
    (signature.append(detail::javaTypeCode<Args>()), ...);
    signature.append(")").append(detail::javaTypeCode<Result>());
    return signature;
}

template <typename Result, typename... Args>
Result JavaBridge::callStatic(const char* classPath, const char* methodName, const Args&... args) {
    const std::string signature = signatureOf<Result, Args...>();
    return callStaticWithSignature<Result>(classPath, methodName, signature.c_str(), args...);
}

template <typename Result, typename... Args>
Result JavaBridge::callStaticWithSignature(const char* classPath, const char* methodName,
                                           const char* signature, const Args&... args) {
    JavaStaticMethod method;
    if (!getStaticMethodInfo(method, classPath, methodName, signature)) {
        return Result();
    }
    detail::LocalRefs refs(method.env);
    refs.keep(method.classRef);
    // Left to right, stopping at the first argument the VM cannot make (out of memory): while an
    // exception is pending no further Java object may be created.
    std::array<jvalue, sizeof...(Args)> values{};
    [[maybe_unused]] std::size_t next = 0;
    const bool made = ((values[next++] = detail::toJavaValue(method.env, refs, args),
                        !method.env->ExceptionCheck()) &&
                       ...);
    if (!made) {
        clearException(method.env, classPath, methodName);
        return Result();
    }
    return detail::invokeStatic<Result>(method, values.data(), classPath, methodName);
}

} // namespace engine
