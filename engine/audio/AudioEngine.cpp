/*
 * Plays sounds by integer id through a replaceable back end, a silent one until another is set.
 * The back end does the playing, while a shared record per sound answers questions about volume,
 * looping and state, so changes go to both. Calls that work on sounds first drop those the back
 * end reports as finished; an id is therefore good only until its sound ends, and stale ids are
 * ignored. Going to the background pauses playing sounds and marks them held, and coming back
 * resumes the held ones. Nothing here locks, so calls must not overlap across threads.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/SilentAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

#include <climits>
#include <cmath>
#include <map>
#include <set>

namespace engine {
namespace {

struct Sound {
    std::string file;
    float volume = 1.0f;
    bool loop = false;
    // Changed only by pauseAll and resumeAll. A sound that merely went silent with the app still
    // has Playing here, and getState reports Paused because of `held`.
    AudioState state = AudioState::Playing;
    // Silenced while the app is in the background, to play again when it comes back.
    bool held = false;
};

struct EngineState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    std::map<int, Sound> sounds;
    int nextId = 0;
    // Names already warned about, so a missing file asked for again and again is logged once until
    // it is uncached or the back end changes.
    std::set<std::string> reportedMissing;
    bool inBackground = false;
    // file -> full path of what was preloaded and not uncached since, for a back end that comes
    // later (the device opens after the first frame).
    std::map<std::string, std::string> preloaded;
};

// Never destroyed: a back end torn down during static destruction could outlive SDL.
EngineState& engineState() {
    static auto* state = new EngineState();
    return *state;
}

float clampVolume(float volume) {
    // NaN fails both comparisons below and would come through unchanged, so it becomes silence
    // here. Otherwise 1.7 gives 1 and -0.2 gives 0.
    if (std::isnan(volume)) {
        return 0.0f;
    }
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// Forgets the sounds the back end saw end, so their ids read as ended.
EngineState& current() {
    EngineState& state = engineState();
    for (int id : state.backend->takeFinished()) {
        state.sounds.erase(id);
    }
    return state;
}

Sound* findSound(EngineState& state, int audioId) {
    const auto it = state.sounds.find(audioId);
    return it == state.sounds.end() ? nullptr : &it->second;
}

std::string findFile(EngineState& state, const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty() && state.reportedMissing.insert(file).second) {
        logPrint(LogPriority::Warn, kEngineLogTag, "AudioEngine: cannot find \"%s\"", file.c_str());
    }
    return path;
}

// Ids climb instead of filling gaps, so a stale id does not soon name a newer sound: after 0 and 1
// have ended, the next is still 2. Past INT_MAX the count restarts at 0, and the loop steps over
// ids still in use.
int allocateId(EngineState& state) {
    while (state.sounds.count(state.nextId) > 0) {
        state.nextId = state.nextId == INT_MAX ? 0 : state.nextId + 1;
    }
    const int id = state.nextId;
    state.nextId = id == INT_MAX ? 0 : id + 1;
    return id;
}

} // namespace

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    EngineState& state = current();
    const std::string path = findFile(state, file);
    if (path.empty()) {
        return INVALID_AUDIO_ID;
    }
    const float clamped = clampVolume(volume);
    const int id = allocateId(state);
    // The record is made only once the back end accepts the sound; a refusal uses up the id but
    // leaves nothing to clean up.
    if (!state.backend->play(id, file, path, loop, clamped)) {
        return INVALID_AUDIO_ID;
    }
    Sound& sound = state.sounds[id] = Sound{file, clamped, loop};
    if (state.inBackground) {
        // Nothing is heard from an app that is not on the screen.
        state.backend->pause(id);
        sound.held = true;
    }
    return id;
}

void AudioEngine::stop(int audioId) {
    EngineState& state = current();
    if (findSound(state, audioId)) {
        state.backend->stop(audioId);
        state.sounds.erase(audioId);
    }
}

void AudioEngine::stopAll() {
    EngineState& state = current();
    state.backend->stopAll();
    state.sounds.clear();
}

void AudioEngine::setVolume(int audioId, float volume) {
    EngineState& state = current();
    if (Sound* sound = findSound(state, audioId)) {
        sound->volume = clampVolume(volume);
        state.backend->setVolume(audioId, sound->volume);
    }
}

// An ended or unknown id gives 0, the same as a muted sound; getState tells them apart.
float AudioEngine::getVolume(int audioId) {
    const Sound* sound = findSound(current(), audioId);
    return sound ? sound->volume : 0.0f;
}

void AudioEngine::setLoop(int audioId, bool loop) {
    EngineState& state = current();
    if (Sound* sound = findSound(state, audioId); sound && sound->loop != loop) {
        sound->loop = loop;
        state.backend->setLoop(audioId, loop);
    }
}

bool AudioEngine::isLoop(int audioId) {
    const Sound* sound = findSound(current(), audioId);
    return sound && sound->loop;
}

AudioState AudioEngine::getState(int audioId) {
    const Sound* sound = findSound(current(), audioId);
    if (!sound) {
        return AudioState::Invalid;
    }
    return sound->held ? AudioState::Paused : sound->state;
}

bool AudioEngine::preload(const std::string& file) {
    EngineState& state = current();
    const std::string path = findFile(state, file);
    if (path.empty()) {
        return false;
    }
    // Noted before the back end answers and kept even if it fails, so that setBackend offers the
    // file to the next one.
    state.preloaded[file] = path;
    return state.backend->preload(file, path);
}

void AudioEngine::uncache(const std::string& file) {
    EngineState& state = current();
    for (auto it = state.sounds.begin(); it != state.sounds.end();) {
        if (it->second.file == file) {
            state.backend->stop(it->first);
            it = state.sounds.erase(it);
        } else {
            ++it;
        }
    }
    state.reportedMissing.erase(file);
    state.preloaded.erase(file);
    // Looked up afresh because a file may have been played without ever being preloaded. Going
    // around findFile keeps a missing file from being logged and put back into `reportedMissing`.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (!path.empty()) {
        state.backend->uncache(file, path);
    }
}

void AudioEngine::uncacheAll() {
    EngineState& state = current();
    state.backend->stopAll();
    state.sounds.clear();
    state.backend->uncacheAll();
    state.reportedMissing.clear();
    state.preloaded.clear();
}

void AudioEngine::pauseAll() {
    EngineState& state = current();
    for (auto& [id, sound] : state.sounds) {
        sound.state = AudioState::Paused;
    }
    state.backend->pauseAll();
}

void AudioEngine::resumeAll() {
    EngineState& state = current();
    for (auto& [id, sound] : state.sounds) {
        if (state.inBackground && sound.state == AudioState::Paused) {
            // Still silent until the app comes back.
            sound.held = true;
        }
        sound.state = AudioState::Playing;
    }
    // In the background the back end stays untouched. A sound paused before the app left, then
    // resumed here, is now held and Playing, and enterForeground starts it.
    if (!state.inBackground) {
        state.backend->resumeAll();
    }
}

void AudioEngine::enterBackground() {
    EngineState& state = current();
    if (state.inBackground) {
        return;
    }
    state.inBackground = true;
    for (auto& [id, sound] : state.sounds) {
        // A sound already paused is not marked, so returning to the foreground does not start it
        // unless resumeAll was called meanwhile.
        if (sound.state == AudioState::Playing && !sound.held) {
            sound.held = true;
            state.backend->pause(id);
        }
    }
}

void AudioEngine::enterForeground() {
    EngineState& state = current();
    if (!state.inBackground) {
        return;
    }
    state.inBackground = false;
    for (auto& [id, sound] : state.sounds) {
        if (sound.held) {
            sound.held = false;
            state.backend->resume(id);
        }
    }
}

bool AudioEngine::isInBackground() {
    return engineState().inBackground;
}

void AudioEngine::end() {
    uncacheAll();
    engineState().backend = std::make_unique<SilentAudioBackend>();
}

// Playing sounds are dropped, not moved, so their ids read as Invalid afterwards; preloaded files
// do carry over. Null selects the silent back end, which keeps `backend` set for the callers that
// use it unchecked.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    EngineState& state = current();
    state.backend->stopAll();
    state.sounds.clear();
    state.reportedMissing.clear();
    state.inBackground = false;
    state.backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    for (const auto& [file, path] : state.preloaded) {
        state.backend->preload(file, path);
    }
}

// Still owned by the engine; the pointer dangles after the next setBackend or end.
AudioBackend* AudioEngine::getBackend() {
    return engineState().backend.get();
}

} // namespace engine
