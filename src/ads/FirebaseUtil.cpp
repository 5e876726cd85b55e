// Firebase start-up through the engine's Java bridge.
#include "ads/FirebaseUtil.h"

#include "app/GameLog.h"
#include "engine/base/Log.h"
#include "engine/jni/JavaBridge.h"
#include "firebase/admob.h"
#include "firebase/analytics.h"
#include "firebase/app.h"

namespace {

// Firebase answers null only when it cannot start at all; the game then plays without ads.
bool usable(const firebase::App* app) {
    if (app == nullptr) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "FirebaseUtil: cannot create the Firebase app");
        return false;
    }
    return true;
}

} // namespace

void FirebaseUtil::initAnalyticsAndAdMob(const char* adMobAppId) {
    // The app object comes first because AdMob and Analytics are both initialised with a reference
    // to it; a null result ends the call with neither started.
    firebase::App* app =
        firebase::App::Create(engine::JavaBridge::getEnv(), engine::JavaBridge::getActivity());
    if (!usable(app)) {
        return;
    }
    if (adMobAppId != nullptr) {
        firebase::admob::Initialize(*app, adMobAppId);
    } else {
        firebase::admob::Initialize(*app);
    }
    firebase::analytics::Initialize(*app);
}

void FirebaseUtil::initAnalytics() {
    // Passes default AppOptions explicitly, where the other entry point leaves the options to
    // Firebase. AdMob is not touched here, so ads need initAnalyticsAndAdMob instead.
    firebase::App* app = firebase::App::Create(firebase::AppOptions(), engine::JavaBridge::getEnv(),
                                               engine::JavaBridge::getActivity());
    if (!usable(app)) {
        return;
    }
    firebase::analytics::Initialize(*app);
}

void FirebaseUtil::setAnalyticsCollectionEnabled(bool enabled) {
    // Analytics must already have been initialised by one of the two calls above; this only
    // forwards the flag and does not create the app.
    firebase::analytics::SetAnalyticsCollectionEnabled(enabled);
}
