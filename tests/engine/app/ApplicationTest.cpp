/*
 * Drives an Application the way a host does and checks what reaches its callbacks. A recording
 * subclass notes each callback in order, so one comparison of the whole list proves order and
 * count together. Launching must set the context attributes first, and background and foreground
 * reports must pause and resume the sound without repeating for a doubled report. The remaining
 * tests cover which object getInstance returns when two exist, and how locale strings map to
 * languages.
 */
#include "engine/app/Application.h"

#include "engine/app/GLView.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/EngineScope.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Application;
using engine::LanguageType;

// Writes down each callback as a string and lets the test choose what the launch callback returns.
class RecordingApp : public Application {
public:
    explicit RecordingApp(bool launchResult = true)
        : launchResult(launchResult) {}

    void initGLContextAttrs() override {
        calls.push_back("attrs");
        engine::GLContextAttrs attrs;
        attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
        attrs.depthBits = 24;
        attrs.stencilBits = 8;
        engine::GLView::setGLContextAttrs(attrs);
    }
    bool applicationDidFinishLaunching() override {
        // Reads the depth back from GLView instead of just noting the call, so the entry shows
        // that the attributes were already in force at launch.
        calls.push_back("launched with depth " +
                        std::to_string(engine::GLView::getGLContextAttrs().depthBits));
        return launchResult;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationScreenSizeChanged(int width, int height) override {
        calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }

    std::vector<std::string> calls;

private:
    bool launchResult;
};

TEST(ApplicationTest, HostEntriesReachTheCallbacksWithAttributesBeforeTheLaunch) {
    RecordingApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_TRUE(app.launch());
    app.enterBackground();
    app.enterForeground();
    app.changeSurfaceSize(1080, 1920);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"attrs", "launched with depth 24", "background",
                                                   "foreground", "size 1080x1920"}));
    // The result of applicationDidFinishLaunching must come through launch unchanged, also when it
    // is false.
    EXPECT_FALSE(RecordingApp(false).launch());
}

TEST(ApplicationTest, TheEngineHoldsTheSoundWhileTheAppIsInTheBackground) {
    test_support::EngineScope engineScope;
    test_support::ScratchDirectory scratch;
    // play2d is given a bare file name, so the scratch directory has to hold the file and be on
    // the search path before the call. The silent backend makes the play states observable without
    // a sound device.
    scratch.write("loop.mp3", "sound");
    engine::FileUtils::getInstance()->addSearchPath(scratch.path());
    engine::AudioEngine::setBackend(std::make_unique<engine::SilentAudioBackend>());
    using engine::AudioEngine;
    using engine::AudioState;

    RecordingApp app;
    ASSERT_TRUE(app.launch());
    // Looped, so the sound cannot finish by itself and still has a state to ask for later.
    const int music = AudioEngine::play2d("loop.mp3", true);
    app.enterBackground();
    // A second report of the same move is not a second move.
    app.enterBackground();
    EXPECT_TRUE(app.isInBackground());
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Paused);
    app.enterForeground();
    app.enterForeground();
    EXPECT_FALSE(app.isInBackground());
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Playing);
    // Each move was reported twice but appears once.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"attrs", "launched with depth 24", "background",
                                                   "foreground"}));
}

TEST(ApplicationTest, ANewerObjectReplacesTheInstanceAndTheOlderOnesEndDoesNotClearIt) {
    // On the heap so that it can be destroyed while the newer object is still alive.
    auto* older = new RecordingApp();
    RecordingApp newer;
    EXPECT_EQ(Application::getInstance(), &newer);
    // The older destructor may clear the instance only if it still points to itself, which it no
    // longer does here.
    delete older;
    EXPECT_EQ(Application::getInstance(), &newer);
}

TEST(ApplicationTest, LanguageIsWhatTheHostSetsAndLocalesMapToLanguages) {
    RecordingApp app;
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ENGLISH);
    app.setCurrentLanguage(LanguageType::JAPANESE);
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE);

    // The part before the first '_', '-', '.' or '@' decides, whatever its case: "pt_BR@euro"
    // gives "pt", and "DE" counts as German. "C" and "POSIX" stand for English. "jp" is a country
    // code and not the language code "ja", so it falls to OTHER like a language without its own
    // entry.
    const std::pair<const char*, LanguageType> cases[] = {
        {"ja_JP.UTF-8", LanguageType::JAPANESE},
        {"zh_CN.UTF-8", LanguageType::CHINESE},
        {"zh-Hant", LanguageType::CHINESE},
        {"en_GB", LanguageType::ENGLISH},
        {"DE", LanguageType::GERMAN},
        {"pt_BR@euro", LanguageType::PORTUGUESE},
        {"C", LanguageType::ENGLISH},
        {"POSIX", LanguageType::ENGLISH},
        {"", LanguageType::ENGLISH},
        {"sv_SE", LanguageType::OTHER},
        {"jp", LanguageType::OTHER},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(Application::languageFromLocale(locale), language) << locale;
    }
}

} // namespace
