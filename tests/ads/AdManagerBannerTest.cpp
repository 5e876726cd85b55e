#include "ads/AdManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/jni/JavaBridge.h"
#include "tests/ads/BannerBoxWait.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ads_test::BoxAnswers;
using ads_test::deliverBox;
using ads_test::MainThreadPosts;
using engine::JavaBridge;

constexpr const char* kDisplay = "quillmoss/desktop/DesktopDisplay";
constexpr const char* kJavaBanner = "quillmoss/firebase/admob/FirebaseAdMobBannerAdHelper";
constexpr const char* kFirstUnit = "ca-app-pub-0000000000000000/0000000001";
constexpr const char* kSecondUnit = "ca-app-pub-0000000000000000/0000000002";

// The id of the banner the Java side holds for `unitId`, or 0.
int javaBannerFor(const char* unitId) {
    for (int id = 1; id <= 32; ++id) {
        if (JavaBridge::callStatic<std::string>(kJavaBanner, "getAdUnitId", id) == unitId) {
            return id;
        }
    }
    return 0;
}

// The manager's banner through the desktop's Java side, on a 1080 x 1920 window at 3 pixels a
// point. The manager is the process's single one; every test runs in a process of its own.
class AdManagerBannerTest : public testing::Test {
protected:
    void SetUp() override {
        ads_test::useBannerTestScreen();
        JavaBridge::callStatic(kDisplay, "setWindowSize", 1080, 1920);
        JavaBridge::callStatic(kDisplay, "setDensity", 3.0f);
    }
    void TearDown() override {
        JavaBridge::callStatic(kDisplay, "setWindowSize", 720, 1280);
        JavaBridge::callStatic(kDisplay, "setDensity", 1.0f);
    }

    static BoxAnswers askForTheBox() {
        BoxAnswers answers;
        MainThreadPosts posts;
        AdManager::getInstance()->getBannerAdBoundingBox(answers.callback());
        EXPECT_EQ(answers.calls, 0) << "with a banner the box comes at a later frame";
        deliverBox(posts, answers);
        EXPECT_EQ(answers.calls, 1);
        return answers;
    }

    test_support::EngineScope engineScope;
};

TEST_F(AdManagerBannerTest, ShowBannerAdSetsUpAndLoadsABottomBannerWhoseBoxComesLater) {
    AdManager::getInstance()->showBannerAd(kFirstUnit);
    const BoxAnswers answers = askForTheBox();
    EXPECT_EQ(answers.box, engine::Rect(0, 0, 720, 100));

    const int id = javaBannerFor(kFirstUnit);
    ASSERT_NE(id, 0) << "no banner was set up";
    EXPECT_TRUE(JavaBridge::callStatic<bool>(kJavaBanner, "isLoaded", id));
    EXPECT_EQ(JavaBridge::callStatic<int>(kJavaBanner, "getPosition", id), 0);
    EXPECT_EQ(JavaBridge::callStatic<int>(kJavaBanner, "getSize", id), 1);
}

TEST_F(AdManagerBannerTest, ASecondBannerTakesThePlaceOfTheFirstWhichIsRemoved) {
    AdManager* ads = AdManager::getInstance();
    ads->showBannerAd(kFirstUnit);
    engine::AutoreleasePool::getInstance().clear(); // a frame's end: the manager keeps it
    ads->showBannerAd(kSecondUnit);
    engine::AutoreleasePool::getInstance().clear(); // the first one's last reference goes
    askForTheBox();                                 // every call before it has reached Java

    EXPECT_EQ(javaBannerFor(kFirstUnit), 0) << "the first banner is removed";
    const int secondId = javaBannerFor(kSecondUnit);
    ASSERT_NE(secondId, 0);
    EXPECT_TRUE(JavaBridge::callStatic<bool>(kJavaBanner, "isLoaded", secondId));
}

} // namespace
