/*
 * Keeps the process's link to its Java VM and turns JNI's per-thread environments, local
 * references and pending exceptions into plain C++ results. The VM pointer has to be set first,
 * since setClassLoader and setActivity need an environment and do nothing without one. A static
 * method lookup runs from getStaticMethodInfo through findClass, which prefers the stored loader,
 * to getEnv, which attaches the calling thread when needed. The helpers in `detail` carry strings
 * and arrays across, and the "take" ones also delete the reference they are given.
 */
#include "engine/jni/JavaBridge.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <utility>

namespace engine {
namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;

// Set once on the main thread at start-up, read from any thread afterwards.
struct BridgeState {
    std::atomic<JavaVM*> vm = nullptr;
    // This and `activity` are global references owned here, because a local one would be bound to
    // one thread and one native call.
    std::atomic<jobject> classLoader = nullptr;
    // A plain id, not a reference, so there is nothing to release when it is replaced.
    std::atomic<jmethodID> loadClass = nullptr;
    std::atomic<jobject> activity = nullptr;
    // Raised by the first getEnv that finds no VM, so that warning is logged once and not on each
    // call.
    std::atomic<bool> reportedNoVM = false;
};

BridgeState& state() {
    static BridgeState bridgeState;
    return bridgeState;
}

// Detaches the thread from the VM when the thread ends, if the bridge attached it.
struct ThreadAttachment {
    // Stays null on threads that Java started or other code attached, so the bridge leaves those
    // attached.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) {
            vm->DetachCurrentThread();
        }
    }
};

thread_local ThreadAttachment threadAttachment;

// Replaces a global reference kept in `slot` by a new global reference to `object`.
void replaceGlobalRef(std::atomic<jobject>& slot, jobject object) {
    JNIEnv* env = JavaBridge::getEnv();
    if (!env) {
        return;
    }
    // The new reference is made before the old one is deleted, so passing in the object already
    // held works. Raw handles read from the slot earlier are dead after the swap.
    jobject global = object ? env->NewGlobalRef(object) : nullptr;
    if (jobject previous = slot.exchange(global)) {
        env->DeleteGlobalRef(previous);
    }
}

// The throwable's own description (its toString), for the log line.
std::string describeThrowable(JNIEnv* env, jthrowable throwable) {
    // Stays as the answer when toString cannot be found, throws or returns null.
    std::string text = "an exception";
    jclass throwableClass = env->GetObjectClass(throwable);
    jmethodID toString = env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;");
    if (toString) {
        auto description = static_cast<jstring>(env->CallObjectMethod(throwable, toString));
        if (!env->ExceptionCheck() && description) {
            text = detail::takeJavaString(env, description);
        }
    }
    env->ExceptionClear(); // whatever describing it raised
    env->DeleteLocalRef(throwableClass);
    return text;
}

} // namespace

void JavaBridge::setJavaVM(JavaVM* vm) {
    state().vm = vm;
}

JavaVM* JavaBridge::getJavaVM() {
    return state().vm;
}

JNIEnv* JavaBridge::getEnv() {
    JavaVM* vm = state().vm;
    if (!vm) {
        if (!state().reportedNoVM.exchange(true)) {
            logPrint(LogPriority::Warn, kEngineLogTag,
                     "JavaBridge: no Java VM, Java calls take their neutral results");
        }
        return nullptr;
    }
    JNIEnv* env = nullptr;
    // JNI_OK covers Java's own threads as well as those attached by an earlier call, so only a
    // detached thread goes on to the attach below.
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (status == JNI_OK) {
        return env;
    }
    if (status != JNI_EDETACHED) {
        logPrint(LogPriority::Warn, kEngineLogTag, "JavaBridge: cannot get the JNI env (%d)",
                 static_cast<int>(status));
        return nullptr;
    }
    JavaVMAttachArgs args{kJniVersion, nullptr, nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        logPrint(LogPriority::Warn, kEngineLogTag, "JavaBridge: cannot attach the thread");
        return nullptr;
    }
    // Recorded only after a successful attach. The thread's later calls then reuse the attachment
    // until the thread ends or detachCurrentThread runs.
    threadAttachment.vm = vm;
    return env;
}

void JavaBridge::detachCurrentThread() {
    // Clearing the field first keeps the thread-exit destructor from detaching a second time. The
    // thread's env and local references are invalid afterwards, and the next getEnv attaches it
    // anew.
    if (JavaVM* vm = std::exchange(threadAttachment.vm, nullptr)) {
        vm->DetachCurrentThread();
    }
}

void JavaBridge::setClassLoader(jobject classLoader) {
    JNIEnv* env = getEnv();
    if (!env) {
        return;
    }
    jmethodID loadClass = nullptr;
    if (classLoader) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        if (loaderClass) {
            loadClass =
                env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
            env->DeleteLocalRef(loaderClass);
        }
        // On failure the previous loader and its method id both stay in place.
        if (clearException(env, "java/lang/ClassLoader", "loadClass") || !loadClass) {
            return;
        }
    }
    // The method id first: a reader that sees the loader must also see how to use it.
    state().loadClass = loadClass;
    replaceGlobalRef(state().classLoader, classLoader);
}

// The handle is borrowed: the bridge keeps ownership, and the next setClassLoader deletes it.
jobject JavaBridge::getClassLoader() {
    return state().classLoader;
}

jclass JavaBridge::findClass(const char* classPath) {
    assert(classPath && "JavaBridge: findClass needs a class path");
    if (!classPath) {
        return nullptr;
    }
    JNIEnv* env = getEnv();
    if (!env) {
        return nullptr;
    }
    jclass found = nullptr;
    // On a thread attached from native code, JNI's own FindClass sees only what the system class
    // loader can find, so a stored loader goes first.
    jobject loader = state().classLoader;
    if (loader) {
        std::string binaryName = classPath;
        // loadClass wants the dotted name where FindClass wants slashes: "java/lang/String"
        // becomes "java.lang.String".
        std::replace(binaryName.begin(), binaryName.end(), '/', '.');
        jstring name = env->NewStringUTF(binaryName.c_str());
        if (name) {
            found = static_cast<jclass>(env->CallObjectMethod(loader, state().loadClass, name));
            env->DeleteLocalRef(name);
        }
    } else {
        found = env->FindClass(classPath);
    }
    // ClassNotFoundException or NoClassDefFoundError: the log line below says all of it.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (found) {
            env->DeleteLocalRef(found);
        }
        found = nullptr;
    }
    if (!found) {
        logPrint(LogPriority::Warn, kEngineLogTag, "JavaBridge: cannot find class \"%s\"",
                 classPath);
    }
    // A local reference, valid on this thread only and the caller's to delete.
    return found;
}

void JavaBridge::setActivity(jobject activity) {
    replaceGlobalRef(state().activity, activity);
}

jobject JavaBridge::getActivity() {
    return state().activity;
}

bool JavaBridge::getStaticMethodInfo(JavaStaticMethod& method, const char* classPath,
                                     const char* methodName, const char* signature) {
    // Cleared up front, so each failing return leaves an empty `method` and not the result of an
    // earlier lookup.
    method = {};
    assert(methodName && signature && "JavaBridge: a static method needs a name and a signature");
    if (!methodName || !signature) {
        return false;
    }
    jclass classRef = findClass(classPath);
    if (!classRef) {
        return false;
    }
    // Needs no null check: findClass has just returned a class, so this thread already has an
    // environment.
    JNIEnv* env = getEnv();
    jmethodID methodID = env->GetStaticMethodID(classRef, methodName, signature);
    if (env->ExceptionCheck()) {
        env->ExceptionClear(); // NoSuchMethodError, reported by the line below
        methodID = nullptr;
    }
    if (!methodID) {
        logPrint(LogPriority::Warn, kEngineLogTag, "JavaBridge: cannot find static method %s.%s%s",
                 classPath, methodName, signature);
        env->DeleteLocalRef(classRef);
        return false;
    }
    // The class reference now belongs to `method`. Both it and the env are tied to this thread, so
    // the lookup cannot be handed to another one.
    method.env = env;
    method.classRef = classRef;
    method.methodID = methodID;
    return true;
}

// Returns true when an exception was pending, which tells the caller that the result of its Java
// call is not usable.
bool JavaBridge::clearException(JNIEnv* env, const char* classPath, const char* methodName) {
    if (!env || !env->ExceptionCheck()) {
        return false;
    }
    jthrowable throwable = env->ExceptionOccurred();
    // Cleared before it is described, since looking up and calling toString is not allowed while
    // an exception is pending.
    env->ExceptionClear();
    const std::string description = describeThrowable(env, throwable);
    env->DeleteLocalRef(throwable);
    logPrint(LogPriority::Warn, kEngineLogTag, "JavaBridge: %s.%s threw %s",
             classPath ? classPath : "?", methodName ? methodName : "?", description.c_str());
    return true;
}

namespace detail {

LocalRefs::~LocalRefs() {
    for (jobject ref : refs) {
        env->DeleteLocalRef(ref);
    }
}

// Null comes back for null text, with nothing pending, and also when the VM is out of memory, with
// the exception left pending.
jstring newJavaString(JNIEnv* env, const char* text) {
    return text ? env->NewStringUTF(text) : nullptr;
}

jobjectArray newJavaStringArray(JNIEnv* env, const std::vector<std::string>& texts) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) {
        return nullptr;
    }
    jobjectArray array =
        env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!array) {
        return nullptr;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        jstring element = env->NewStringUTF(texts[i].c_str());
        if (!element) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, static_cast<jsize>(i), element);
        // Dropped in each round, so a list of 1000 texts holds two local references at a time, the
        // array and one element, and not 1001.
        env->DeleteLocalRef(element);
        if (env->ExceptionCheck()) {
            env->DeleteLocalRef(array);
            return nullptr; // the exception stays pending for the caller to report
        }
    }
    return array;
}

// Consumes `text`: the reference is deleted on each path, so the caller must not use it again.
std::string takeJavaString(JNIEnv* env, jstring text) {
    if (!text) {
        return {};
    }
    std::string result;
    if (const char* chars = env->GetStringUTFChars(text, nullptr)) {
        // Copied before the release below, after which `chars` is no longer valid.
        result = chars;
        env->ReleaseStringUTFChars(text, chars);
    } else {
        env->ExceptionClear(); // out of memory: the text reads as empty
    }
    env->DeleteLocalRef(text);
    return result;
}

// Consumes `values` as takeJavaString does its text. Null, an empty array and a failed copy all
// give an empty vector.
std::vector<float> takeJavaFloatArray(JNIEnv* env, jfloatArray values) {
    if (!values) {
        return {};
    }
    std::vector<float> result(static_cast<std::size_t>(env->GetArrayLength(values)));
    if (!result.empty()) {
        env->GetFloatArrayRegion(values, 0, static_cast<jsize>(result.size()), result.data());
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            result.clear();
        }
    }
    env->DeleteLocalRef(values);
    return result;
}

} // namespace detail
} // namespace engine
