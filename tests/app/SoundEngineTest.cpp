/*
 * Checks the sound engine through the calls it causes on a silent audio back end, which records
 * them instead of being listened to. Each test drives SoundEngine, advances time by calling the
 * director's mainLoop, and then reads the recorded calls by name. Frames matter in two ways: the
 * same effect may start only once in a frame, and a music fade moves on as frames pass. The music
 * tests add a running scene, because a fade ends when the scene is replaced.
 */
#include "app/SoundEngine.h"

#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/nodes/Scene.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::AudioEngine;
using engine::Director;
using engine::SilentAudioBackend;

// Seconds per step given to mainLoop, so ten frames are 1/6 s and thirty are half a second.
constexpr float kFrame = 1.0f / 60;
// Two of the game's own effects, found in the resource directory.
constexpr const char* kDraw = "spo_ge_toranpu_hiku03.mp3";
constexpr const char* kPut = "sei_ge_sui01.mp3";

// A fresh silent back end per test, whose recorded calls are what the sound engine asked for.
// The sound engine itself lives for the whole process, so each test puts its switches back.
class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto silent = std::make_unique<SilentAudioBackend>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty.
        backend = silent.get();
        AudioEngine::setBackend(std::move(silent));
        sound = SoundEngine::getInstance();
        // An earlier test may have left either switch off, and a disabled switch would keep sounds
        // from reaching the back end.
        sound->setSEEnabled(true);
        sound->setBGMEnabled(true);
        Director::getInstance()->mainLoop(kFrame); // a new frame: nothing played in it yet
        // Comes last, so that calls caused by the setup itself are not counted by the tests.
        backend->clearCalls();
    }
    void TearDown() override {
        AudioEngine::stopAll();
        test_support::EngineScope::reset();
    }

    // Files of the play calls in the order they were made, repeats included. A request the sound
    // engine refused leaves no entry.
    std::vector<std::string> played() const {
        std::vector<std::string> files;
        for (const SilentAudioBackend::Call& call : backend->getCalls()) {
            if (call.name == "play") {
                files.push_back(call.file);
            }
        }
        return files;
    }
    // Returns copies, so a result stays usable after clearCalls or further calls on the back end.
    std::vector<SilentAudioBackend::Call> callsNamed(const std::string& name) const {
        std::vector<SilentAudioBackend::Call> calls;
        for (const SilentAudioBackend::Call& call : backend->getCalls()) {
            if (call.name == name) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    SoundEngine* sound = nullptr;
    SilentAudioBackend* backend = nullptr; // owned by AudioEngine
};

TEST_F(SoundEngineTest, AnEffectStartsOncePerFrameAndAgainInTheNextFrame) {
    const int first = sound->playEffect(kDraw);
    EXPECT_NE(first, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NE(sound->playEffect(kPut), AudioEngine::INVALID_AUDIO_ID); // another file still plays

    Director::getInstance()->mainLoop(kFrame);
    EXPECT_NE(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID);

    // Four requests but three plays: the second kDraw of the first frame never reached the back
    // end.
    EXPECT_EQ(played(), (std::vector<std::string>{kDraw, kPut, kDraw}));
    for (const SilentAudioBackend::Call& call : callsNamed("play")) {
        EXPECT_FALSE(call.loop);
        EXPECT_FLOAT_EQ(call.volume, 1.0f);
    }
}

TEST_F(SoundEngineTest, TheFrameTickFollowsANewDirector) {
    EXPECT_NE(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID);
    // The sound engine outlives the director, so whatever clears its list of played effects each
    // frame has to be tied to the new director.
    Director::destroyInstance();
    sound = SoundEngine::getInstance();
    // A new run starts with a clean frame and its own tick.
    EXPECT_NE(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID);
    // The refusal shows that the effect is remembered again; the play after the next mainLoop
    // shows that the new director's frames clear it.
    EXPECT_EQ(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID);
    Director::getInstance()->mainLoop(kFrame);
    EXPECT_NE(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(played().size(), 3u);
}

TEST_F(SoundEngineTest, DisabledEffectsPlayNothingAndAreNotRememberedForTheFrame) {
    sound->setSEEnabled(false);
    EXPECT_EQ(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(played().empty());

    sound->setSEEnabled(true);
    // No mainLoop has run since the refused request, so this would fail if a request made while
    // effects are off were remembered.
    EXPECT_NE(sound->playEffect(kDraw), AudioEngine::INVALID_AUDIO_ID); // same frame
    EXPECT_EQ(played(), std::vector<std::string>{kDraw});
}

TEST_F(SoundEngineTest, AnEffectTheAudioEngineCannotFindGivesTheInvalidId) {
    // The name matches no file, so the request must fail before a play call is made.
    EXPECT_EQ(sound->playEffect("no-such-effect.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundEngineTest, PreloadReachesTheBackEnd) {
    sound->preloadEffect(kPut);
    const auto preloads = callsNamed("preload");
    // An assertion that ends the test, because reading preloads[0] from an empty list would be
    // undefined.
    ASSERT_EQ(preloads.size(), 1u);
    EXPECT_EQ(preloads[0].file, kPut);
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundEngineTest, PauseAndResumeReachTheBackEnd) {
    sound->pauseAll();
    sound->resumeAll();
    // Looks at the whole record rather than one name, so an additional call of another kind would
    // fail too.
    ASSERT_EQ(backend->getCalls().size(), 2u);
    EXPECT_EQ(backend->getCalls()[0].name, "pauseAll");
    EXPECT_EQ(backend->getCalls()[1].name, "resumeAll");
}

// Adds a running scene to the silent back end. The base SetUp has to run first, since it installs
// the back end and sets the pointer used here.
class SoundEngineMusicTest : public SoundEngineTest {
protected:
    void SetUp() override {
        SoundEngineTest::SetUp();
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Runs one frame with the scene and then clears the record, so a test begins with the
        // scene set up and no calls counted.
        Director::getInstance()->mainLoop(kFrame);
        backend->clearCalls();
    }

    engine::Scene* scene = nullptr; // retained by the director
};

TEST_F(SoundEngineMusicTest, FadeOutLowersTheVolumeToZeroThenStopsAndForgetsTheMusic) {
    sound->startBGM(kDraw);
    const auto plays = callsNamed("play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);
    const int id = plays[0].id;
    // A starting volume other than 1 shows that the fade goes down from the current volume. The
    // record is cleared afterwards, or this 0.8 would be the first volume in the list and fail the
    // check that it lies below 0.8.
    AudioEngine::setVolume(id, 0.8f);
    backend->clearCalls();

    sound->fadeOutBGM();
    for (int frame = 0; frame < 10; ++frame) {
        Director::getInstance()->mainLoop(kFrame);
    }
    EXPECT_TRUE(callsNamed("stop").empty()); // 1/6 s in: still fading
    EXPECT_EQ(AudioEngine::getState(id), engine::AudioState::Playing);
    // Twenty frames in all, or 1/3 s, by which time the fade must be over; after the first ten it
    // must still be running.
    for (int frame = 0; frame < 10; ++frame) {
        Director::getInstance()->mainLoop(kFrame);
    }

    const auto volumes = callsNamed("setVolume");
    // At least two changes are required, so a single jump to zero does not pass as a fade.
    ASSERT_GE(volumes.size(), 2u);
    float previous = 0.8f;
    for (const SilentAudioBackend::Call& call : volumes) {
        EXPECT_EQ(call.id, id);
        // Equal neighbours are allowed, but a step upwards is not. The checks after the loop pin
        // the ends: the first value is below 0.8 and the last is 0.
        EXPECT_LE(call.volume, previous);
        previous = call.volume;
    }
    EXPECT_LT(volumes.front().volume, 0.8f);
    EXPECT_FLOAT_EQ(volumes.back().volume, 0.0f);
    const auto stops = callsNamed("stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, id);
    EXPECT_EQ(AudioEngine::getState(id), engine::AudioState::Invalid);

    // Forgotten: switching music off and on again brings nothing back.
    sound->setBGMEnabled(false);
    // Switching music on restarts a remembered file, as the last test shows, so an empty list
    // means the name was dropped. The first play is not in it, because the record was cleared
    // before the fade.
    sound->setBGMEnabled(true);
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundEngineMusicTest, ReplacingTheSceneEndsTheFadeAndLeavesTheMusicPlaying) {
    sound->startBGM(kDraw);
    // at() throws on an empty list, so a missing play call fails the test instead of reading past
    // the end.
    const int id = callsNamed("play").at(0).id;
    sound->fadeOutBGM();
    // Gives the fade one frame to begin before its scene is replaced.
    Director::getInstance()->mainLoop(kFrame);
    Director::getInstance()->replaceScene(engine::Scene::create());
    // Thirty frames are more than the twenty in which the fade test above sees the music stop, so
    // a fade still alive would show up as a stop call.
    for (int frame = 0; frame < 30; ++frame) {
        Director::getInstance()->mainLoop(kFrame);
    }
    EXPECT_TRUE(callsNamed("stop").empty());
    EXPECT_EQ(AudioEngine::getState(id), engine::AudioState::Playing);
}

TEST_F(SoundEngineMusicTest, SwitchingMusicOffStopsItAndOnRestartsTheFileFromTheStart) {
    sound->setBGMEnabled(false);
    sound->startBGM(kDraw); // remembered, not played while music is off
    EXPECT_TRUE(played().empty());

    sound->setBGMEnabled(true);
    auto plays = callsNamed("play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].file, kDraw);
    EXPECT_TRUE(plays[0].loop);

    sound->setBGMEnabled(false);
    const auto stops = callsNamed("stop");
    ASSERT_EQ(stops.size(), 1u);
    // The stop must carry the id of the play call, which ties it to this music and not to another
    // sound.
    EXPECT_EQ(stops[0].id, plays[0].id);

    sound->setBGMEnabled(true);
    plays = callsNamed("play");
    // The record was not cleared in between, so the first play is still at index 0 and the restart
    // is at index 1. A second play call, rather than a resume, is what starts the file from its
    // beginning.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].file, kDraw);
    EXPECT_TRUE(plays[1].loop);
}

} // namespace
