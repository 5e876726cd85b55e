// The ads tests that reach the Java side run it in an embedded Java VM, one per test process,
// started as the program starts it, with the VM's JNI checks on. Each test program names its
// class path: the desktop's Java side, or a scripted banner helper in front of it. The program
// ends as the desktop program does, with the banner queue shut down before the process exits.
#include "ads/FirebaseAdMobBannerAdHelper.h"
#include "engine/jni/EmbeddedJvm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class BannerQueueShutdown : public testing::Environment {
public:
    void TearDown() override { FirebaseAdMobBannerAdHelper::shutdown(); }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new BannerQueueShutdown);
    if (!GTEST_FLAG_GET(list_tests)) {
        std::vector<std::string> options = engine::EmbeddedJvm::compactOptions();
        options.push_back("-Xcheck:jni");
        if (!engine::EmbeddedJvm::start(ADS_TEST_CLASS_PATH, options)) {
            std::fprintf(stderr, "cannot start the Java VM with %s\n", ADS_TEST_CLASS_PATH);
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
