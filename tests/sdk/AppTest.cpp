/*
 * Checks how the Firebase app, AdMob and analytics start up under outcomes chosen by the test.
 * Each test opens a Scope, configures a Plan for a Step before the call that runs it, then
 * compares the direct result, the recorded calls and the state of the last future. A plan set
 * after its call would come too late to shape that call.
 */
#include "firebase/app.h"

#include "firebase/admob.h"
#include "firebase/analytics.h"
#include "firebase/testing.h"
#include "tests/sdk/FutureWait.h"

#include <gtest/gtest.h>

namespace {

using firebase::testing::Plan;
using firebase::testing::Step;

// The address of a static int serves as a non-null handle that is the same on every call, so it
// can be compared for equality. No Java object stands behind it, so it must not be passed to JNI.
jobject fakeActivity() {
    static int activity = 0;
    return reinterpret_cast<jobject>(&activity);
}

TEST(AppTest, BothFormsOfCreateGiveTheOneAppAndAFailedCreateGivesNull) {
    firebase::testing::Scope scope;
    firebase::App* app = firebase::App::Create(nullptr, fakeActivity());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->activity(), fakeActivity());
    EXPECT_EQ(firebase::App::Create(firebase::AppOptions(), nullptr, fakeActivity()), app);
    EXPECT_EQ(firebase::testing::callCount(Step::AppCreate), 2);

    // The app already exists here, yet the failing plan must still make Create return null instead
    // of that app.
    firebase::testing::configure(Step::AppCreate, Plan::fail());
    EXPECT_EQ(firebase::App::Create(nullptr, fakeActivity()), nullptr);
}

TEST(AppTest, AdMobStartUpRecordsItsIdAndCompletesByPlan) {
    struct Case {
        const char* id; // null: the form without an id
        Plan plan;
        firebase::admob::InitResult result;
        std::string recordedId;
    };
    // Starting without an id records an empty string. In the failing case the two results differ:
    // the direct one reports a missing dependency, while the future carries the plan's network
    // error.
    const Case cases[] = {
        {nullptr, Plan::succeed(), firebase::admob::kInitResultSuccess, ""},
        {"ca-app-pub-1234567890123456~1234567890", Plan::succeed(),
         firebase::admob::kInitResultSuccess, "ca-app-pub-1234567890123456~1234567890"},
        {nullptr, Plan::fail(firebase::admob::kAdMobErrorNetworkError),
         firebase::admob::kInitResultFailedMissingDependency, ""},
    };
    for (const Case& c : cases) {
        firebase::testing::Scope scope;
        firebase::testing::configure(Step::AdMobInitialize, c.plan);
        firebase::App* app = firebase::App::Create(nullptr, fakeActivity());
        ASSERT_NE(app, nullptr);
        auto result = c.id != nullptr ? firebase::admob::Initialize(*app, c.id)
                                      : firebase::admob::Initialize(*app);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(firebase::testing::lastAdMobAppId(), c.recordedId);
        EXPECT_EQ(sdk_test::awaitCompletion(firebase::admob::InitializeLastResult()).error,
                  c.plan.error);
    }
}

TEST(AppTest, HeldAdMobStartUpStaysPendingUntilReleased) {
    firebase::testing::Scope scope;
    // Before any start the id is nullopt, which differs from the empty string recorded by a start
    // without an id.
    EXPECT_EQ(firebase::testing::lastAdMobAppId(), std::nullopt);
    EXPECT_EQ(firebase::admob::InitializeLastResult().status(), firebase::kFutureStatusInvalid);
    // Holding keeps the future pending after Initialize returns, so the status goes from invalid
    // to pending and reaches complete only on release.
    firebase::testing::configure(Step::AdMobInitialize, Plan::hold());
    firebase::admob::Initialize(*firebase::App::Create(nullptr, fakeActivity()));
    EXPECT_EQ(firebase::admob::InitializeLastResult().status(), firebase::kFutureStatusPending);
    ASSERT_TRUE(firebase::testing::release(Step::AdMobInitialize));
    EXPECT_EQ(firebase::admob::InitializeLastResult().status(), firebase::kFutureStatusComplete);
}

TEST(AppTest, AnalyticsRecordsStartUpAndCollectionSetting) {
    firebase::testing::Scope scope;
    // Collection counts as enabled before analytics starts, so the false read below must come from
    // the explicit call.
    EXPECT_TRUE(firebase::testing::analyticsCollectionEnabled());
    firebase::analytics::Initialize(*firebase::App::Create(nullptr, fakeActivity()));
    firebase::analytics::SetAnalyticsCollectionEnabled(false);
    EXPECT_EQ(firebase::testing::analyticsInitializeCount(), 1);
    EXPECT_FALSE(firebase::testing::analyticsCollectionEnabled());
}

} // namespace
