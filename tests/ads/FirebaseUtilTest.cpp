#include "ads/FirebaseUtil.h"

#include "firebase/testing.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using firebase::testing::Plan;
using firebase::testing::Step;

TEST(FirebaseUtilTest, StartUpCreatesTheAppThenAdMobThenAnalytics) {
    struct Case {
        const char* adMobAppId;
        std::string recordedId; // empty: AdMob's form without an id
    };
    const Case cases[] = {
        {nullptr, ""},
        {"ca-app-pub-1234567890123456~1234567890", "ca-app-pub-1234567890123456~1234567890"},
    };
    // Both forms of start-up must make the same three calls, one each; only the recorded app id
    // differs.
    for (const Case& c : cases) {
        firebase::testing::Scope scope;
        FirebaseUtil::initAnalyticsAndAdMob(c.adMobAppId);
        EXPECT_EQ(firebase::testing::callCount(Step::AppCreate), 1);
        EXPECT_EQ(firebase::testing::callCount(Step::AdMobInitialize), 1);
        EXPECT_EQ(firebase::testing::lastAdMobAppId(), c.recordedId);
        EXPECT_EQ(firebase::testing::analyticsInitializeCount(), 1);
    }
}

TEST(FirebaseUtilTest, AnalyticsAloneLeavesAdMobAlone) {
    firebase::testing::Scope scope;
    FirebaseUtil::initAnalytics();
    EXPECT_EQ(firebase::testing::callCount(Step::AppCreate), 1);
    EXPECT_EQ(firebase::testing::callCount(Step::AdMobInitialize), 0);
    EXPECT_EQ(firebase::testing::analyticsInitializeCount(), 1);

    FirebaseUtil::setAnalyticsCollectionEnabled(true);
    EXPECT_TRUE(firebase::testing::analyticsCollectionEnabled());
    FirebaseUtil::setAnalyticsCollectionEnabled(false);
    EXPECT_FALSE(firebase::testing::analyticsCollectionEnabled());
}

TEST(FirebaseUtilTest, AnAppThatCannotBeCreatedStartsNothingAndIsLogged) {
    firebase::testing::Scope scope;
    firebase::testing::configure(Step::AppCreate, Plan::fail());
    test_support::LogCapture log;
    FirebaseUtil::initAnalyticsAndAdMob(nullptr);
    // The second entry point runs into the same failure, and each call logs its own line, hence
    // the count of 2 below.
    FirebaseUtil::initAnalytics();
    EXPECT_EQ(firebase::testing::callCount(Step::AdMobInitialize), 0);
    EXPECT_EQ(firebase::testing::analyticsInitializeCount(), 0);
    EXPECT_EQ(log.count("FirebaseUtil: cannot create the Firebase app"), 2) << log.all();
}

} // namespace
