/*
 * Checks AudioEngine without making a sound, by installing a back end that records the calls it
 * gets. Each test drives the static AudioEngine functions and then looks at two things: the state
 * AudioEngine reports for a sound id, and which requests reached the back end, in which order.
 * That separates what AudioEngine settles itself, such as requests for ended sounds, from what it
 * passes on. Because the engine is reached through static functions, its state would outlast a
 * test, so the fixture installs a new back end before each test and resets afterwards.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/SilentAudioBackend.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::AudioEngine;
using engine::AudioState;
using engine::FileUtils;
using engine::SilentAudioBackend;
using test_support::LogCapture;
using test_support::ScratchDirectory;
using Call = SilentAudioBackend::Call;

// Two sound files in a search path of their own, and a fresh silent back end whose calls the
// test reads.
class AudioEngineTest : public ::testing::Test {
protected:
    // The files must exist and be on the search path before a test plays them, since a name that
    // cannot be found never reaches the back end. The raw pointer is taken before the move, which
    // leaves the unique_ptr empty.
    void SetUp() override {
        scratch.write("a.mp3", "a");
        scratch.write("b.mp3", "b");
        FileUtils::getInstance()->addSearchPath(scratch.path());
        auto silent = std::make_unique<SilentAudioBackend>();
        backend = silent.get();
        AudioEngine::setBackend(std::move(silent));
    }
    void TearDown() override { test_support::EngineScope::reset(); }

    // Leaves only the names, for tests where the order of requests matters and their arguments do
    // not.
    std::vector<std::string> callNames() const {
        std::vector<std::string> names;
        for (const Call& call : backend->getCalls()) {
            names.push_back(call.name);
        }
        return names;
    }

    ScratchDirectory scratch;
    // Tests that call end() or install another back end do not read this pointer afterwards.
    SilentAudioBackend* backend = nullptr; // owned by AudioEngine
};

// Compares every field, including those a request does not use: these hold "" for the file, -1 for
// the id, false for loop and 0 for the volume. A setVolume call thus has no file and shows loop as
// false even for a looping sound.
void expectCall(const Call& call, const std::string& name, const std::string& file, int id,
                bool loop, float volume) {
    EXPECT_EQ(call.name, name);
    EXPECT_EQ(call.file, file);
    EXPECT_EQ(call.id, id);
    EXPECT_EQ(call.loop, loop);
    EXPECT_FLOAT_EQ(call.volume, volume);
}

// Seven requests after loading become four recorded calls: the repeated setLoop and the two
// requests made after the stop are dropped. The sound loops because one played once would already
// have ended here.
TEST_F(AudioEngineTest, SilentBackendRecordsPlayVolumeLoopAndStopInOrder) {
    const int id = AudioEngine::play2d("a.mp3", true, 0.5f);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    AudioEngine::setVolume(id, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.25f);
    AudioEngine::setLoop(id, true); // unchanged: not passed on
    AudioEngine::setLoop(id, false);
    EXPECT_FALSE(AudioEngine::isLoop(id));
    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Invalid);
    // An id that has ended is not passed on.
    AudioEngine::stop(id);
    AudioEngine::setVolume(id, 1.0f);
    // An ended id reads as volume 0, not as the last volume set.
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);

    const std::vector<Call>& calls = backend->getCalls();
    ASSERT_EQ(calls.size(), 4u);
    expectCall(calls[0], "play", "a.mp3", id, true, 0.5f);
    expectCall(calls[1], "setVolume", "", id, false, 0.25f);
    expectCall(calls[2], "setLoop", "", id, false, 0.0f);
    expectCall(calls[3], "stop", "", id, false, 0.0f);
}

// With the silent back end a sound that does not loop is over by the time play2d returns: its id
// is valid as a number, yet its state is already Invalid. Tests that need a living sound therefore
// pass true for loop.
TEST_F(AudioEngineTest, SoundPlayedOnceEndsAndFreesItsIdWhileALoopPlaysOn) {
    const int once = AudioEngine::play2d("a.mp3");
    const int loop = AudioEngine::play2d("b.mp3", true);
    ASSERT_GE(once, 0);
    ASSERT_GE(loop, 0);
    EXPECT_NE(once, loop);
    EXPECT_EQ(AudioEngine::getState(once), AudioState::Invalid);
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::Playing);
    EXPECT_TRUE(AudioEngine::isLoop(loop));
    AudioEngine::setVolume(once, 0.1f);
    // Only the two plays are recorded, so the volume set on the ended sound was dropped.
    EXPECT_EQ(callNames(), (std::vector<std::string>{"play", "play"}));
    // Every play gets a new id, even of a file that played before.
    EXPECT_NE(AudioEngine::play2d("a.mp3"), once);
}

// pauseAll acts once on the sounds that exist and sets no lasting mode, so the second sound starts
// playing. It reaches the back end as a single call, not one per sound.
TEST_F(AudioEngineTest, PauseAllPausesWhatPlaysAndLaterSoundsPlay) {
    const int first = AudioEngine::play2d("a.mp3", true);
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(first), AudioState::Paused);
    const int second = AudioEngine::play2d("b.mp3", true);
    EXPECT_EQ(AudioEngine::getState(second), AudioState::Playing);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(first), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(second), AudioState::Playing);
    EXPECT_EQ(callNames(), (std::vector<std::string>{"play", "pauseAll", "play", "resumeAll"}));
}

TEST_F(AudioEngineTest, TheBackgroundSilencesEverySoundAndTheReturnResumesOnlyWhatItSilenced) {
    const int pausedByGame = AudioEngine::play2d("a.mp3", true);
    AudioEngine::pauseAll();
    const int playing = AudioEngine::play2d("b.mp3", true);
    // Drops the set-up calls, so that the list compared below starts with the move to the
    // background.
    backend->clearCalls();

    AudioEngine::enterBackground();
    AudioEngine::enterBackground(); // already there: nothing more
    EXPECT_TRUE(AudioEngine::isInBackground());
    EXPECT_EQ(AudioEngine::getState(playing), AudioState::Paused);
    // Started while away: silent from the start.
    const int startedAway = AudioEngine::play2d("a.mp3", true);
    EXPECT_EQ(AudioEngine::getState(startedAway), AudioState::Paused);

    AudioEngine::enterForeground();
    EXPECT_EQ(AudioEngine::getState(playing), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(startedAway), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(pausedByGame), AudioState::Paused);
    std::vector<std::pair<std::string, int>> calls;
    for (const Call& call : backend->getCalls()) {
        calls.emplace_back(call.name, call.id);
    }
    // Sounds are paused and resumed one by one here, not with pauseAll and resumeAll, because a
    // resumeAll would also wake the sound the game had paused. That sound's id appears nowhere in
    // the list, and the second enterBackground adds no entry.
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, int>>{{"pause", playing},
                                                               {"play", startedAway},
                                                               {"pause", startedAway},
                                                               {"resume", playing},
                                                               {"resume", startedAway}}));
}

// The resume is remembered but not passed on while in the background. The back end sees no
// resumeAll, only a resume of this one sound on the return. Entering the background adds no pause
// either, since the sound was already paused.
TEST_F(AudioEngineTest, AResumeAllInTheBackgroundWaitsForTheReturn) {
    const int id = AudioEngine::play2d("a.mp3", true);
    AudioEngine::pauseAll();
    AudioEngine::enterBackground();
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    AudioEngine::enterForeground();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_EQ(callNames(), (std::vector<std::string>{"play", "pauseAll", "resume"}));
}

TEST_F(AudioEngineTest, MissingFileGivesTheInvalidIdAndOneLogLine) {
    LogCapture log;
    EXPECT_EQ(AudioEngine::play2d("missing.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("missing.mp3", true), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(AudioEngine::preload("missing.mp3"));
    // Three failed attempts, by play2d and preload alike, leave one line: a missing name is
    // reported once, so a sound requested over and over cannot flood the log.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"AudioEngine: cannot find \"missing.mp3\""});
    EXPECT_TRUE(backend->getCalls().empty());
    EXPECT_TRUE(AudioEngine::preload("a.mp3"));
    // A preload belongs to a file and not to a playing sound, hence the id of -1.
    expectCall(backend->getCalls().at(0), "preload", "a.mp3", -1, false, 0.0f);
}

TEST_F(AudioEngineTest, VolumeIsClampedIntoZeroToOne) {
    struct Case {
        float asked;
        float played;
    };
    // NaN is the odd case: it compares false with both bounds, so a clamp made of plain
    // comparisons could let it through. It has to end up as 0, which is silence.
    const Case cases[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        backend->clearCalls();
        const int id = AudioEngine::play2d("a.mp3", true, c.asked);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.played);
        AudioEngine::setVolume(id, c.asked);
        // Both the play and the setVolume are recorded although the volume stays the same, for
        // instance 1.5 giving 1.0 twice. Unlike setLoop, an unchanged volume is passed on.
        ASSERT_EQ(backend->getCalls().size(), 2u);
        EXPECT_FLOAT_EQ(backend->getCalls()[0].volume, c.played);
        EXPECT_FLOAT_EQ(backend->getCalls()[1].volume, c.played);
    }
}

TEST_F(AudioEngineTest, UncacheStopsOnlyThatFilesSounds) {
    const int a = AudioEngine::play2d("a.mp3", true);
    const int b = AudioEngine::play2d("b.mp3", true);
    backend->clearCalls();
    AudioEngine::uncache("a.mp3");
    EXPECT_EQ(AudioEngine::getState(a), AudioState::Invalid);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Playing);
    // The stop of the file's sound comes before the uncache, so the back end is not asked to drop
    // a file that is still playing. The other file's sound gets no call.
    ASSERT_EQ(backend->getCalls().size(), 2u);
    expectCall(backend->getCalls()[0], "stop", "", a, false, 0.0f);
    expectCall(backend->getCalls()[1], "uncache", "a.mp3", -1, false, 0.0f);
}

// AudioEngine keeps its own list of preloaded files and replays it to a new back end. The missing
// file never entered the list and b.mp3 was taken off it, so one preload remains.
TEST_F(AudioEngineTest, ALaterBackendPreloadsWhatIsStillPreloaded) {
    EXPECT_TRUE(AudioEngine::preload("a.mp3"));
    EXPECT_TRUE(AudioEngine::preload("b.mp3"));
    EXPECT_FALSE(AudioEngine::preload("missing.mp3"));
    AudioEngine::uncache("b.mp3");
    auto later = std::make_unique<SilentAudioBackend>();
    SilentAudioBackend* laterBackend = later.get();
    AudioEngine::setBackend(std::move(later));
    ASSERT_EQ(laterBackend->getCalls().size(), 1u);
    expectCall(laterBackend->getCalls()[0], "preload", "a.mp3", -1, false, 0.0f);

    // Empties that list, so the next back end starts with no calls at all.
    AudioEngine::uncacheAll();
    auto afterAll = std::make_unique<SilentAudioBackend>();
    SilentAudioBackend* afterAllBackend = afterAll.get();
    AudioEngine::setBackend(std::move(afterAll));
    EXPECT_TRUE(afterAllBackend->getCalls().empty());
}

// There is a back end to call even after end() or a null one, so callers need no check before
// playing. The casts show that it is a silent one, and the empty call list that it starts afresh
// after end().
TEST_F(AudioEngineTest, EndAndANullBackendLeaveASilentOneThatStillPlays) {
    const int loop = AudioEngine::play2d("a.mp3", true);
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::Invalid);
    auto* afterEnd = dynamic_cast<SilentAudioBackend*>(AudioEngine::getBackend());
    ASSERT_NE(afterEnd, nullptr);
    EXPECT_TRUE(afterEnd->getCalls().empty());

    AudioEngine::setBackend(nullptr);
    auto* afterNull = dynamic_cast<SilentAudioBackend*>(AudioEngine::getBackend());
    ASSERT_NE(afterNull, nullptr);
    // An id of 0 or more shows that the replacement really takes the play, and the count below
    // that the call arrived there.
    EXPECT_GE(AudioEngine::play2d("b.mp3", true), 0);
    EXPECT_EQ(afterNull->getCalls().size(), 1u);
}

} // namespace
