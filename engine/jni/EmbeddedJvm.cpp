#include "engine/jni/EmbeddedJvm.h"

#include "JvmLibrary.h"
#include "engine/base/Log.h"
#include "engine/jni/JavaBridge.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace engine {
namespace {

enum class StartState { NotTried, Running, Failed };

StartState& startState() {
    static StartState state = StartState::NotTried;
    return state;
}

// The first class path entry that does not exist, or empty when all do.
std::string missingEntry(const std::string& classPath) {
    std::istringstream entries(classPath);
    std::string entry;
    while (std::getline(entries, entry, ':')) {
        std::error_code error;
        if (entry.empty() || !std::filesystem::exists(entry, error)) {
            return entry.empty() ? "(empty entry)" : entry;
        }
    }
    return classPath.empty() ? "(empty class path)" : "";
}

jobject systemClassLoader(JNIEnv* env) {
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (!loaderClass) {
        env->ExceptionClear();
        return nullptr;
    }
    jobject loader = nullptr;
    jmethodID getSystem =
        env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    if (getSystem) {
        loader = env->CallStaticObjectMethod(loaderClass, getSystem);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(loaderClass);
    return loader;
}

// Creates the activity and hands it and its class loader to the bridge. Without the activity
// class the system class loader still serves lookups, so the rest of the Java side works.
void handOverActivity(JNIEnv* env) {
    jobject activity = nullptr;
    jobject loader = nullptr;
    jclass activityClass = env->FindClass(EmbeddedJvm::kActivityClass);
    if (activityClass) {
        jclass classClass = env->GetObjectClass(activityClass);
        jmethodID getClassLoader =
            env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (getClassLoader) {
            loader = env->CallObjectMethod(activityClass, getClassLoader);
        }
        env->DeleteLocalRef(classClass);
        if (!env->ExceptionCheck()) {
            if (jmethodID constructor = env->GetMethodID(activityClass, "<init>", "()V")) {
                activity = env->NewObject(activityClass, constructor);
            }
        }
        env->DeleteLocalRef(activityClass);
    }
    if (env->ExceptionCheck() || !activity) {
        // NoClassDefFoundError, a missing constructor or a throwing one: all reported here.
        env->ExceptionClear();
        logPrint(LogPriority::Warn, kEngineLogTag, "EmbeddedJvm: cannot create the activity \"%s\"",
                 EmbeddedJvm::kActivityClass);
    }
    if (!loader) {
        loader = systemClassLoader(env);
    }
    JavaBridge::setClassLoader(loader);
    JavaBridge::setActivity(activity);
    if (loader) {
        env->DeleteLocalRef(loader);
    }
    if (activity) {
        env->DeleteLocalRef(activity);
    }
}

} // namespace

bool EmbeddedJvm::start(const std::string& classPath, const std::vector<std::string>& options) {
    if (startState() != StartState::NotTried) {
        return startState() == StartState::Running;
    }
    startState() = StartState::Failed;

    if (const std::string missing = missingEntry(classPath); !missing.empty()) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "EmbeddedJvm: no Java side at \"%s\", Java calls take their neutral results",
                 missing.c_str());
        return false;
    }

    const detail::JvmLibrary library = detail::loadJvmLibrary(detail::jvmLibraryCandidates(
        std::getenv("KLONDIKE_LIBJVM"), std::getenv("JAVA_HOME"), KLONDIKE_LIBJVM_DEFAULT));
    if (!library.createJavaVM) {
        logPrint(
            LogPriority::Warn, kEngineLogTag,
            "EmbeddedJvm: no Java VM library (tried %s), Java calls take their neutral results",
            library.tried.c_str());
        return false;
    }

    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + classPath);
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        vmOptions[i].optionString = texts[i].data();
        vmOptions[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // The VM sets the process's locale from the environment as it starts; the program's own
    // number formatting (records, settings) relies on the locale it had, so it is put back.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string locale = current ? current : "C";
    const jint status = library.createJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    std::setlocale(LC_ALL, locale.c_str());
    if (status != JNI_OK || !vm || !env) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "EmbeddedJvm: cannot start the Java VM (error %d), Java calls take their neutral "
                 "results",
                 static_cast<int>(status));
        return false;
    }
    startState() = StartState::Running;
    JavaBridge::setJavaVM(vm);
    handOverActivity(env);
    return true;
}

std::vector<std::string> EmbeddedJvm::compactOptions() {
    // The diagnostic intervals keep an idle VM asleep: no cleanup safepoint each second, monitor
    // deflation checked once a minute instead of four times a second. The Java side runs little
    // (a call now and then), so it is interpreted: no compiler thread, which woke every few
    // seconds, and no code to compile at start.
    return {"-XX:+UseSerialGC",
            "-Xms4m",
            "-Xmx16m",
            "-XX:ReservedCodeCacheSize=8m",
            "-Xint",
            "-Xss256k",
            "-XX:+DisableAttachMechanism",
            "-XX:-UsePerfData",
            "-XX:+UnlockDiagnosticVMOptions",
            "-XX:GuaranteedSafepointInterval=0",
            "-XX:AsyncDeflationInterval=60000",
            "-XX:GuaranteedAsyncDeflationInterval=60000",
            "-Xshare:auto",
            "-Xlog:disable",
            "-Xlog:all=warning:stderr"};
}

bool EmbeddedJvm::isRunning() {
    return startState() == StartState::Running;
}

} // namespace engine
