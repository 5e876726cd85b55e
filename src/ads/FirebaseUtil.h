#pragma once

// Starts Firebase: the app object, Analytics and AdMob. The app object is owned by Firebase and
// lives for the whole run; this class keeps no state. Main thread.
class FirebaseUtil {
public:
    FirebaseUtil() = delete;

    // With a null id AdMob takes its app id from the Java side's configuration. The launch calls
    // this once, before any ad is made.
    static void initAnalyticsAndAdMob(const char* adMobAppId);
    // Analytics alone, with the default app options.
    static void initAnalytics();
    static void setAnalyticsCollectionEnabled(bool enabled);
};
