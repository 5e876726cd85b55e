#pragma once

#include <string>
#include <vector>

namespace engine {

// What AudioEngine needs of a sound back end. AudioEngine hands out the ids, keeps each sound's
// volume, loop flag and state, and finds the files; a back end only makes (or fakes) the sound.
// Every call comes from the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts `path` (the file found for the name `file`) under `id`, which is not in use.
    // False when it cannot play; the back end then forgets the id.
    virtual bool play(int id, const std::string& file, const std::string& path, bool loop,
                      float volume) = 0;
    virtual void stop(int id) = 0;
    virtual void stopAll() = 0;
    // `volume` is in 0..1.
    virtual void setVolume(int id, float volume) = 0;
    // Takes effect at the end of the current pass: a sound playing once then starts over, a
    // looping one ends there.
    virtual void setLoop(int id, bool loop) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // One sound; a sound already paused (or resumed) stays so.
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    // Decodes the file ahead of its first play; false when it cannot be decoded.
    virtual bool preload(const std::string& file, const std::string& path) = 0;
    // Frees the decoded file; sounds still playing it stop and are reported as finished.
    virtual void uncache(const std::string& file, const std::string& path) = 0;
    virtual void uncacheAll() = 0;
    // The ids that ended on their own since the last call; each id is reported once.
    virtual std::vector<int> takeFinished() = 0;
};

} // namespace engine
