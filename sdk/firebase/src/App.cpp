// The app object, AdMob's start-up and Analytics.
#include "firebase/app.h"

#include "Control.h"
#include "firebase/admob.h"
#include "firebase/analytics.h"

#include <chrono>

namespace firebase {

using namespace std::chrono_literals;

struct AppFactory {
    // The plan is checked before the stored app, so a failing plan answers null even when an app
    // already exists, and leaves that app's environment and activity unchanged.
    static App* create(JNIEnv* jniEnv, jobject activity) {
        if (detail::planFor(testing::Step::AppCreate).error != 0) {
            return nullptr;
        }
        static std::mutex mutex;
        static std::unique_ptr<App> app;
        std::lock_guard lock(mutex);
        if (!app) {
            app.reset(new App());
        }
        // A repeated call rebinds the one app, so pointers handed out earlier see the newest
        // activity too.
        app->jniEnv = jniEnv;
        app->activityObject = activity;
        return app.get();
    }
};

App* App::Create(JNIEnv* jni_env, jobject activity) {
    return AppFactory::create(jni_env, activity);
}

App* App::Create(const AppOptions&, JNIEnv* jni_env, jobject activity) {
    return AppFactory::create(jni_env, activity);
}

namespace admob {

namespace {

// The plan is read twice: planFor() counts the call and decides the value returned here, while
// runStep() completes the future. With fail(7) the call answers kInitResultFailedMissingDependency
// and the future completes with 7. A held step answers success, whatever error release() gives
// later.
InitResult start(std::optional<std::string> adMobAppId) {
    auto& c = firebase::detail::control();
    auto state = firebase::detail::newFutureState();
    {
        // The future is stored before the step runs, so InitializeLastResult() finds it however
        // early the step completes. The lock ends here because planFor() and runStep() take the
        // same non-recursive mutex.
        std::lock_guard lock(c.mutex);
        c.adMobAppId = std::move(adMobAppId);
        c.adMobInitializeResult = firebase::detail::FutureAccess::make(state);
    }
    testing::Plan plan = firebase::detail::planFor(testing::Step::AdMobInitialize);
    firebase::detail::runStep(testing::Step::AdMobInitialize, 300ms,
                              [state](int error) { state->complete(error); });
    return !plan.holdUntilReleased && plan.error != 0 ? kInitResultFailedMissingDependency
                                                      : kInitResultSuccess;
}

} // namespace

InitResult Initialize(const App&) {
    return start(std::string());
}

InitResult Initialize(const App&, const char* admob_app_id) {
    return start(std::string(admob_app_id != nullptr ? admob_app_id : ""));
}

// Returns a handle that shares the stored state. Before the first Initialize, or after
// testing::reset(), its status is kFutureStatusInvalid.
Future<void> InitializeLastResult() {
    auto& c = firebase::detail::control();
    std::lock_guard lock(c.mutex);
    return c.adMobInitializeResult;
}

} // namespace admob

namespace analytics {

void Initialize(const App&) {
    auto& c = firebase::detail::control();
    std::lock_guard lock(c.mutex);
    ++c.analyticsInitializations;
}

void SetAnalyticsCollectionEnabled(bool enabled) {
    auto& c = firebase::detail::control();
    std::lock_guard lock(c.mutex);
    c.collectionEnabled = enabled;
}

} // namespace analytics

} // namespace firebase
