#pragma once

#include "engine/audio/AudioBackend.h"

#include <string>
#include <vector>

namespace engine {

// Plays nothing and records every call it gets, in order, so tests can read what the game asked
// for. A sound played once ends at once (it is reported finished at the next AudioEngine call);
// a looping one plays until it is stopped. AudioEngine uses it until a host installs another
// back end, and when the sound device cannot be opened.
class SilentAudioBackend : public AudioBackend {
public:
    // One call: "play", "stop", "stopAll", "setVolume", "setLoop", "pauseAll", "resumeAll",
    // "pause", "resume", "preload", "uncache" or "uncacheAll", with the arguments it took (others
    // keep the defaults).
    struct Call {
        std::string name;
        std::string file;
        int id = -1;
        bool loop = false;
        float volume = 0;
    };

    const std::vector<Call>& getCalls() const { return calls; }
    void clearCalls() { calls.clear(); }

    bool play(int id, const std::string& file, const std::string& path, bool loop,
              float volume) override;
    void stop(int id) override;
    void stopAll() override;
    void setVolume(int id, float volume) override;
    void setLoop(int id, bool loop) override;
    void pauseAll() override;
    void resumeAll() override;
    void pause(int id) override;
    void resume(int id) override;
    bool preload(const std::string& file, const std::string& path) override;
    void uncache(const std::string& file, const std::string& path) override;
    void uncacheAll() override;
    std::vector<int> takeFinished() override;

private:
    std::vector<Call> calls;
    std::vector<int> ended;
};

} // namespace engine
