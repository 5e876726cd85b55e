/*
 * Checks that a registered closure runs for one consent-finished event and is then forgotten. The
 * tests register closures that mostly bump a local counter, fire the event through the director's
 * dispatcher and compare the count, with isWaitingForConsent() telling whether a registration is
 * still open. Later cases drop or replace a waiting closure, or let it re-register or delete its
 * listener while it runs.
 */
#include "ads/ConsentStatusListener.h"

#include "ads/UMPHelper.h"
#include "engine/events/EventDispatcher.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Delivery is synchronous: callers check their counters as soon as this returns.
void dispatchConsentFinished() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        "firebase_usermessagingplatform_consentProcessFinished");
}

class ConsentStatusListenerTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it, so it outlives the listeners local to
    // the body.
    test_support::EngineScope engineScope;
};

TEST_F(ConsentStatusListenerTest, TheEventNameIsBuiltAtLoadAndThisPlatformNeverWaits) {
    EXPECT_EQ(UMPHelper::CONSENT_PROCESS_FINISHED,
              "firebase_usermessagingplatform_consentProcessFinished");
    EXPECT_FALSE(UMPHelper::shouldStayAdRequest());
    ConsentStatusListener consent;
    EXPECT_FALSE(consent.shouldStayAdRequest());
}

TEST_F(ConsentStatusListenerTest, AnEmptyClosureRegistersNothing) {
    ConsentStatusListener consent;
    consent.listenConsentProcessFinish({});
    EXPECT_FALSE(consent.isWaitingForConsent());

    // Nothing else hears the event either: a later registration still runs once.
    int runs = 0;
    // Fired with no closure registered; the event is not remembered, so the registration below
    // counts 1, not 2.
    dispatchConsentFinished();
    consent.listenConsentProcessFinish([&runs] { ++runs; });
    dispatchConsentFinished();
    EXPECT_EQ(runs, 1);
}

TEST_F(ConsentStatusListenerTest, TheClosureRunsAtTheFirstEventOnly) {
    ConsentStatusListener consent;
    int runs = 0;
    consent.listenConsentProcessFinish([&runs] { ++runs; });
    EXPECT_TRUE(consent.isWaitingForConsent());
    EXPECT_EQ(runs, 0);

    dispatchConsentFinished();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(consent.isWaitingForConsent());
    dispatchConsentFinished();
    EXPECT_EQ(runs, 1);
}

TEST_F(ConsentStatusListenerTest, DestructionAndUnsubscribeDropTheWaitingClosure) {
    int runs = 0;
    {
        ConsentStatusListener consent;
        consent.listenConsentProcessFinish([&runs] { ++runs; });
    }
    ConsentStatusListener other;
    // Adds 10 rather than 1 so a wrong total names the culprit: 1 is the destroyed listener's
    // closure, 10 the unsubscribed one, 11 both.
    other.listenConsentProcessFinish([&runs] { runs += 10; });
    other.unsubscribe();
    EXPECT_FALSE(other.isWaitingForConsent());
    other.unsubscribe(); // idle: nothing to drop

    dispatchConsentFinished();
    EXPECT_EQ(runs, 0);
}

TEST_F(ConsentStatusListenerTest, TheClosureCopyIsDestroyedWithTheListener) {
    auto token = std::make_shared<int>(0);
    ConsentStatusListener consent;
    consent.listenConsentProcessFinish([token] { ++*token; });
    // One reference is the local token, the other the copy captured in the stored closure.
    EXPECT_EQ(token.use_count(), 2);
    dispatchConsentFinished();
    EXPECT_EQ(*token, 1);
    // The count is checked only after the pool is drained; consent is still in scope, so the copy
    // must go without its destructor.
    engine::AutoreleasePool::getInstance().clear(); // the end of the frame
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(ConsentStatusListenerTest, ANewRegistrationReplacesTheWaitingOne) {
    ConsentStatusListener consent;
    int first = 0;
    int second = 0;
    consent.listenConsentProcessFinish([&first] { ++first; });
    consent.listenConsentProcessFinish([&second] { ++second; });

    dispatchConsentFinished();
    dispatchConsentFinished();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(consent.isWaitingForConsent());
}

TEST_F(ConsentStatusListenerTest, AClosureMayWaitAgainForTheNextEvent) {
    ConsentStatusListener consent;
    int runs = 0;
    // A std::function, because the closure has to name itself. The first event makes runs 1 and
    // registers again; that registration must wait for the second event, which makes runs 2 and
    // registers nothing.
    std::function<void()> again = [&] {
        ++runs;
        if (runs == 1) {
            consent.listenConsentProcessFinish(again);
        }
    };
    consent.listenConsentProcessFinish(again);

    dispatchConsentFinished();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(consent.isWaitingForConsent());
    dispatchConsentFinished();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(consent.isWaitingForConsent());
}

TEST_F(ConsentStatusListenerTest, AClosureMayDestroyItsOwner) {
    auto* consent = new ConsentStatusListener();
    int runs = 0;
    // The count is bumped before the delete, which may destroy this closure and its captures.
    consent->listenConsentProcessFinish([&runs, consent] {
        ++runs;
        delete consent;
    });
    dispatchConsentFinished(); // the sanitizers see any touch of the deleted owner
    dispatchConsentFinished();
    EXPECT_EQ(runs, 1);
}

} // namespace
