/*
 * Plays real sounds through the SDL backend and checks what AudioEngine reports about them. The
 * fixture builds a short tone, has lame turn it into an MP3 and adds its directory to the search
 * path. The tests install a backend and then work through AudioEngine's static calls, so they
 * share one engine, which TearDown resets. The dummy driver runs in real time, so the sleeps are
 * to be read against the 0.3 s length of the tone.
 */
#include "engine/audio/sdl/SdlAudioBackend.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

using engine::AudioEngine;
using engine::AudioState;
using engine::FileUtils;
using engine::sdl::SdlAudioBackend;
using test_support::LogCapture;
using test_support::ScopedEnvironment;
using test_support::ScratchDirectory;
using namespace std::chrono_literals;

// A mono 16-bit WAV of a sine tone.
std::string toneWav(double seconds) {
    const std::uint32_t rate = 44100;
    // For 0.3 s this gives 13230 frames of one 16-bit sample each, so 26460 bytes of data.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string wav;
    // Writes the lowest byte first, as RIFF stores its numbers, whatever the byte order of the
    // host: put(44100, 4) adds 44 AC 00 00.
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    wav += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of header plus the samples,
    // 26496 for 0.3 s.
    put(36 + frames * 2, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double sample = 0.3 * std::sin(2 * M_PI * 440.0 * i / rate);
        // The sine peaks near 0.3 * 32767 = 9830, well within 16 bits. The two casts keep the
        // two's complement pattern of negative samples, so -1 is written as FF FF.
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767)), 2);
    }
    return wav;
}

// Polls until the sound is no longer playing; the bound only keeps a broken build from hanging.
bool waitUntilEnded(int id, std::chrono::seconds bound = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        // An id that is already Invalid counts as ended at the first poll.
        if (AudioEngine::getState(id) == AudioState::Invalid) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// "tone.mp3" (0.3 s, made with lame) in a search path of its own, played on SDL's dummy
// driver, which consumes sound in real time without a device.
class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string lame = LAME_EXECUTABLE;
        if (lame.empty()) {
            // A skip here also keeps the test body from running, while TearDown is still called.
            GTEST_SKIP() << "lame is not installed (tools/setup.sh installs it)";
        }
        scratch.write("tone.wav", toneWav(0.3));
        const std::string command =
            lame + " --quiet '" + (scratch / "tone.wav") + "' '" + (scratch / "tone.mp3") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        scratch.write("broken.mp3", "this is not a sound");
        FileUtils::getInstance()->addSearchPath(scratch.path());
    }
    // Runs before the members below are destroyed, so the engine is reset while the scratch
    // directory object still exists.
    void TearDown() override { test_support::EngineScope::reset(); }

    void installSdl() {
        auto backend = SdlAudioBackend::create();
        ASSERT_NE(backend, nullptr);
        AudioEngine::setBackend(std::move(backend));
    }

    ScratchDirectory scratch;
    // Set while the fixture is constructed, so before a test body can call
    // SdlAudioBackend::create().
    ScopedEnvironment driver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(SdlAudioBackendTest, PlaysAnMp3UntilItEndsAndFreesItsId) {
    installSdl();
    EXPECT_TRUE(AudioEngine::preload("tone.mp3"));
    const int id = AudioEngine::play2d("tone.mp3", false, 0.5f);
    ASSERT_GE(id, 0);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);
    EXPECT_TRUE(waitUntilEnded(id));

    // The freed channel takes the next sound.
    const int next = AudioEngine::play2d("tone.mp3");
    EXPECT_GE(next, 0);
    // Ids are not handed out again with the channel, so an old id cannot be mistaken for the new
    // sound.
    EXPECT_NE(next, id);
}

TEST_F(SdlAudioBackendTest, LoopPlaysOnUntilStoppedOrUntilItsPassEndsUnlooped) {
    installSdl();
    const int loop = AudioEngine::play2d("tone.mp3", true);
    ASSERT_GE(loop, 0);
    std::this_thread::sleep_for(700ms); // more than two passes
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::Playing);
    AudioEngine::stop(loop);
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::Invalid);

    const int unlooped = AudioEngine::play2d("tone.mp3", true);
    // At 400 ms the second pass is under way; clearing the loop must let that pass run out instead
    // of starting a third.
    std::this_thread::sleep_for(400ms);
    AudioEngine::setLoop(unlooped, false);
    EXPECT_TRUE(waitUntilEnded(unlooped));

    // A sound played once that is told to loop starts over when it ends.
    const int looped = AudioEngine::play2d("tone.mp3");
    AudioEngine::setLoop(looped, true);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(AudioEngine::getState(looped), AudioState::Playing);
}

TEST_F(SdlAudioBackendTest, PauseAllKeepsSoundsAliveAcrossTheirLength) {
    installSdl();
    const int id = AudioEngine::play2d("tone.mp3");
    AudioEngine::pauseAll();
    // Longer than the tone: had it played on while paused, its state would be Invalid by now.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    AudioEngine::resumeAll();
    EXPECT_TRUE(waitUntilEnded(id));
}

TEST_F(SdlAudioBackendTest, TheBackgroundHoldsASoundAcrossItsLengthUntilTheReturn) {
    installSdl();
    const int id = AudioEngine::play2d("tone.mp3");
    AudioEngine::enterBackground();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    AudioEngine::enterForeground();
    EXPECT_TRUE(waitUntilEnded(id));
}

TEST_F(SdlAudioBackendTest, FileThatIsNotASoundGivesTheInvalidIdAndOneLine) {
    installSdl();
    // Starts after the backend is installed, so the count of one covers just the two plays and the
    // preload: the file's failure is logged the first time only.
    LogCapture log;
    EXPECT_EQ(AudioEngine::play2d("broken.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("broken.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(AudioEngine::preload("broken.mp3"));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.count("cannot decode \"broken.mp3\""), 1);
}

TEST_F(SdlAudioBackendTest, ChannelsGrowToTheirLimitThenPlaysAreRefusedWithOneLine) {
    installSdl();
    LogCapture log;
    std::vector<int> ids;
    // Looping keeps the early sounds from ending and freeing their channels during the count: 64
    // of the 70 plays get an id, and the 6 refused share one log line.
    for (int i = 0; i < 70; ++i) {
        ids.push_back(AudioEngine::play2d("tone.mp3", true));
    }
    const auto played = std::count_if(ids.begin(), ids.end(), [](int id) { return id >= 0; });
    EXPECT_EQ(played, 64);
    EXPECT_EQ(log.count("channels busy"), 1);
    AudioEngine::stopAll();
    EXPECT_GE(AudioEngine::play2d("tone.mp3"), 0);
}

TEST_F(SdlAudioBackendTest, UnknownDriverFallsBackToSilentWithOneLine) {
    ScopedEnvironment bogus("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    auto backend = SdlAudioBackend::create();
    EXPECT_EQ(backend, nullptr);
    EXPECT_EQ(log.count("sounds are silent"), 1);
    // Passing on the null result of create() must leave a working silent backend, which still
    // hands out valid ids.
    AudioEngine::setBackend(std::move(backend));
    EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(AudioEngine::getBackend()), nullptr);
    EXPECT_GE(AudioEngine::play2d("tone.mp3", true), 0);
}

} // namespace
