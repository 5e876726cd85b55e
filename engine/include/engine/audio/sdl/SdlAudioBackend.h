#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine::sdl {

// Sound through SDL_mixer: every file is decoded once into a chunk (at preload or first play)
// and each play takes a mixer channel of its own, with its own volume. One instance at a time,
// as SDL_mixer's state is global.
//
// SDL_mixer reports a finished channel on its audio thread; the notice is queued under a mutex
// and read on the main thread by `takeFinished`, which frees the channel and its id. Every
// other member runs on the main thread.
class SdlAudioBackend : public AudioBackend {
public:
    // Opens the default sound device. Null, with one log line, when there is none (no device,
    // an unknown SDL_AUDIODRIVER, another instance alive); the caller then stays silent.
    static std::unique_ptr<AudioBackend> create();
    ~SdlAudioBackend() override;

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
    struct Channel {
        int id = -1;
        Mix_Chunk* chunk = nullptr; // owned by `chunks`
        bool loop = false;          // what was asked
        bool playingLooped = false; // what the mixer was told at the start of the pass
        std::uint64_t startTicks = 0;
        std::uint64_t pausedAt = 0; // 0 when not paused
        std::uint64_t pausedTotal = 0;
    };

    SdlAudioBackend() = default;
    Mix_Chunk* loadChunk(const std::string& file, const std::string& path);
    int freeChannel();
    bool start(int channel, bool looped);
    void halt(int channel);
    int msLeftInPass(const Channel& channel) const;
    // The tick count to mark a pause with; never 0.
    static std::uint64_t pauseTicks();

    std::map<std::string, Mix_Chunk*> chunks; // by path; owned; null when it cannot be decoded
    std::vector<Channel> channels;            // by mixer channel
    std::unordered_map<int, int> channelOfId;
    std::vector<int> endedHere; // ids this side stopped that AudioEngine still believes alive
    int frequency = 0;
    int bytesPerFrame = 0;
    bool reportedNoChannel = false;
};

} // namespace engine::sdl
