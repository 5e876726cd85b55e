#pragma once

// The Firebase app object. It is created once and owned by the stand-in for the whole run;
// callers keep a pointer and never delete it.

#include <jni.h>

namespace firebase {

class AppOptions {
public:
    AppOptions() = default;
};

class App {
public:
    // Null when creation fails (a test asked for it). A second call returns the same app.
    static App* Create(JNIEnv* jni_env, jobject activity);
    static App* Create(const AppOptions& options, JNIEnv* jni_env, jobject activity);

    JNIEnv* GetJNIEnv() const { return jniEnv; }
    jobject activity() const { return activityObject; }

    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App() = default;

private:
    App() = default;
    friend struct AppFactory;

    JNIEnv* jniEnv = nullptr;
    jobject activityObject = nullptr; // not owned
};

} // namespace firebase
