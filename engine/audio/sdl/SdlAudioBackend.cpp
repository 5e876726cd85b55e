#include "engine/audio/sdl/SdlAudioBackend.h"

#include "engine/base/Log.h"
#include "engine/sdl/SdlSubsystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace engine::sdl {
namespace {

constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 64;

// Shared with SDL_mixer's audio thread. A notice carries the channel's generation at the time
// it finished; the main thread bumps the generation whenever it starts or halts the channel,
// so a notice for a sound that is already gone is recognised and dropped. Never call SDL_mixer
// while holding the mutex: the audio thread holds the mixer's lock while it waits for ours.
struct FinishedChannels {
    std::mutex mutex;
    std::array<std::uint32_t, kMaxChannels> generation{};
    std::vector<std::pair<int, std::uint32_t>> notices;
    bool alive = false; // one back end at a time
};

FinishedChannels& finishedChannels() {
    static FinishedChannels shared;
    return shared;
}

void onChannelFinished(int channel) {
    FinishedChannels& shared = finishedChannels();
    std::lock_guard lock(shared.mutex);
    if (channel >= 0 && channel < kMaxChannels) {
        shared.notices.emplace_back(channel, shared.generation[channel]);
    }
}

void bumpGeneration(int channel) {
    FinishedChannels& shared = finishedChannels();
    std::lock_guard lock(shared.mutex);
    ++shared.generation[channel];
}

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// ALSA writes its own lines to stderr while SDL probes for a device ("ALSA lib confmisc.c: cannot
// find card '0'", eight of them on a machine without sound); our one warning below says the same.
// ALSA is loaded by SDL at run time, so its error hook is reached the same way; the library stays
// loaded because ALSA keeps the hook.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
        if (alsa == nullptr) {
            return false;
        }
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set != nullptr && set(&silentAlsaError) == 0;
    }();
    (void)done;
}

void reportNoDevice(const char* reason) {
    logPrint(LogPriority::Warn, kEngineLogTag,
             "SdlAudioBackend: no sound device (%s); sounds are silent", reason);
}

} // namespace

std::unique_ptr<AudioBackend> SdlAudioBackend::create() {
    FinishedChannels& shared = finishedChannels();
    if (shared.alive) {
        assert(!"SdlAudioBackend: one instance at a time");
        reportNoDevice("another SdlAudioBackend is open");
        return nullptr;
    }
    quietenAlsa();
    if (!SdlSubsystem::acquire(SDL_INIT_AUDIO)) {
        reportNoDevice(SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        reportNoDevice(Mix_GetError());
        Mix_Quit();
        SdlSubsystem::release(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    Uint16 format = 0;
    int outputChannels = 0;
    Mix_QuerySpec(&backend->frequency, &format, &outputChannels);
    backend->bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * outputChannels;
    backend->channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)));
    {
        std::lock_guard lock(shared.mutex);
        shared.notices.clear();
        shared.alive = true;
    }
    Mix_ChannelFinished(onChannelFinished);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks) {
        if (chunk) {
            Mix_FreeChunk(chunk);
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    SdlSubsystem::release(SDL_INIT_AUDIO);
    FinishedChannels& shared = finishedChannels();
    std::lock_guard lock(shared.mutex);
    shared.notices.clear();
    shared.alive = false;
}

Mix_Chunk* SdlAudioBackend::loadChunk(const std::string& file, const std::string& path) {
    if (const auto it = chunks.find(path); it != chunks.end()) {
        return it->second;
    }
    // A file that cannot be decoded is remembered as such, so it is reported once.
    // The file is opened and closed here: SDL_mixer, left to close it, leaks the SDL_RWops of a
    // file it cannot decode.
    Mix_Chunk* chunk = nullptr;
    if (SDL_RWops* source = SDL_RWFromFile(path.c_str(), "rb")) {
        chunk = Mix_LoadWAV_RW(source, 0);
        SDL_RWclose(source);
    }
    if (!chunk) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlAudioBackend: cannot decode \"%s\": %s",
                 file.c_str(), Mix_GetError());
    }
    chunks.emplace(path, chunk);
    return chunk;
}

int SdlAudioBackend::freeChannel() {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].id < 0 && !Mix_Playing(static_cast<int>(i))) {
            return static_cast<int>(i);
        }
    }
    if (channels.size() >= static_cast<std::size_t>(kMaxChannels)) {
        return -1;
    }
    const int first = static_cast<int>(channels.size());
    const int count = std::min(kMaxChannels, first * 2);
    channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(count)));
    return first < static_cast<int>(channels.size()) ? first : -1;
}

bool SdlAudioBackend::start(int channel, bool looped) {
    Channel& slot = channels[static_cast<std::size_t>(channel)];
    bumpGeneration(channel);
    if (Mix_PlayChannel(channel, slot.chunk, looped ? -1 : 0) < 0) {
        return false;
    }
    slot.playingLooped = looped;
    slot.startTicks = SDL_GetTicks64();
    slot.pausedAt = 0;
    slot.pausedTotal = 0;
    return true;
}

void SdlAudioBackend::halt(int channel) {
    Mix_HaltChannel(channel);
    // The notice the halt just queued now belongs to an older generation.
    bumpGeneration(channel);
    Channel& slot = channels[static_cast<std::size_t>(channel)];
    channelOfId.erase(slot.id);
    slot = Channel{};
}

bool SdlAudioBackend::play(int id, const std::string& file, const std::string& path, bool loop,
                           float volume) {
    Mix_Chunk* chunk = loadChunk(file, path);
    if (!chunk) {
        return false;
    }
    const int channel = freeChannel();
    if (channel < 0) {
        if (!reportedNoChannel) {
            reportedNoChannel = true;
            logPrint(LogPriority::Warn, kEngineLogTag,
                     "SdlAudioBackend: all %d channels busy; \"%s\" is not played", kMaxChannels,
                     file.c_str());
        }
        return false;
    }
    Channel& slot = channels[static_cast<std::size_t>(channel)];
    slot = Channel{id, chunk, loop};
    Mix_Volume(channel, mixerVolume(volume));
    if (!start(channel, loop)) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SdlAudioBackend: cannot play \"%s\": %s",
                 file.c_str(), Mix_GetError());
        slot = Channel{};
        return false;
    }
    reportedNoChannel = false;
    channelOfId[id] = channel;
    return true;
}

void SdlAudioBackend::stop(int id) {
    if (const auto it = channelOfId.find(id); it != channelOfId.end()) {
        halt(it->second);
    }
}

void SdlAudioBackend::stopAll() {
    Mix_HaltChannel(-1);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        bumpGeneration(static_cast<int>(i));
        channels[i] = Channel{};
    }
    channelOfId.clear();
}

void SdlAudioBackend::setVolume(int id, float volume) {
    if (const auto it = channelOfId.find(id); it != channelOfId.end()) {
        Mix_Volume(it->second, mixerVolume(volume));
    }
}

int SdlAudioBackend::msLeftInPass(const Channel& slot) const {
    if (frequency <= 0 || bytesPerFrame <= 0) {
        return 1;
    }
    const std::uint64_t passMs = static_cast<std::uint64_t>(slot.chunk->alen) * 1000 /
                                 static_cast<std::uint64_t>(frequency * bytesPerFrame);
    if (passMs == 0) {
        return 1;
    }
    const std::uint64_t now = slot.pausedAt != 0 ? slot.pausedAt : SDL_GetTicks64();
    const std::uint64_t played = now - slot.startTicks - slot.pausedTotal;
    return static_cast<int>(passMs - played % passMs);
}

void SdlAudioBackend::setLoop(int id, bool loop) {
    const auto it = channelOfId.find(id);
    if (it == channelOfId.end()) {
        return;
    }
    Channel& slot = channels[static_cast<std::size_t>(it->second)];
    slot.loop = loop;
    if (slot.playingLooped) {
        // The mixer cannot change a channel's loop count, so a loop that should end is cut at
        // the end of its current pass, and one that should go on again has that cut cancelled.
        Mix_ExpireChannel(it->second, loop ? 0 : msLeftInPass(slot));
    }
    // A sound playing once that should loop is started again when it ends (takeFinished).
}

std::uint64_t SdlAudioBackend::pauseTicks() {
    // SDL_mixer marks a paused channel with the tick count of the pause, so a pause at tick 0
    // (just after SDL started) would not pause anything.
    while (SDL_GetTicks() == 0) {
        SDL_Delay(1);
    }
    return SDL_GetTicks64();
}

void SdlAudioBackend::pauseAll() {
    const std::uint64_t now = pauseTicks();
    for (Channel& slot : channels) {
        if (slot.id >= 0 && slot.pausedAt == 0) {
            slot.pausedAt = now;
        }
    }
    Mix_Pause(-1);
}

void SdlAudioBackend::resumeAll() {
    const std::uint64_t now = SDL_GetTicks64();
    for (Channel& slot : channels) {
        if (slot.pausedAt != 0) {
            slot.pausedTotal += now - slot.pausedAt;
            slot.pausedAt = 0;
        }
    }
    Mix_Resume(-1);
}

void SdlAudioBackend::pause(int id) {
    const auto it = channelOfId.find(id);
    if (it == channelOfId.end()) {
        return;
    }
    Channel& slot = channels[static_cast<std::size_t>(it->second)];
    if (slot.pausedAt == 0) {
        slot.pausedAt = pauseTicks();
        Mix_Pause(it->second);
    }
}

void SdlAudioBackend::resume(int id) {
    const auto it = channelOfId.find(id);
    if (it == channelOfId.end()) {
        return;
    }
    Channel& slot = channels[static_cast<std::size_t>(it->second)];
    if (slot.pausedAt != 0) {
        slot.pausedTotal += SDL_GetTicks64() - slot.pausedAt;
        slot.pausedAt = 0;
        Mix_Resume(it->second);
    }
}

bool SdlAudioBackend::preload(const std::string& file, const std::string& path) {
    return loadChunk(file, path) != nullptr;
}

void SdlAudioBackend::uncache(const std::string&, const std::string& path) {
    const auto it = chunks.find(path);
    if (it == chunks.end()) {
        return;
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (it->second && channels[i].chunk == it->second) {
            endedHere.push_back(channels[i].id);
            halt(static_cast<int>(i));
        }
    }
    if (it->second) {
        Mix_FreeChunk(it->second);
    }
    chunks.erase(it);
}

void SdlAudioBackend::uncacheAll() {
    for (const Channel& slot : channels) {
        if (slot.id >= 0) {
            endedHere.push_back(slot.id);
        }
    }
    stopAll();
    for (auto& [path, chunk] : chunks) {
        if (chunk) {
            Mix_FreeChunk(chunk);
        }
    }
    chunks.clear();
}

std::vector<int> SdlAudioBackend::takeFinished() {
    std::vector<std::pair<int, std::uint32_t>> notices;
    std::array<std::uint32_t, kMaxChannels> generation{};
    {
        FinishedChannels& shared = finishedChannels();
        std::lock_guard lock(shared.mutex);
        notices.swap(shared.notices);
        generation = shared.generation;
    }
    std::vector<int> finished = std::exchange(endedHere, {});
    for (const auto& [channel, noticeGeneration] : notices) {
        if (static_cast<std::size_t>(channel) >= channels.size() ||
            noticeGeneration != generation[static_cast<std::size_t>(channel)]) {
            continue;
        }
        Channel& slot = channels[static_cast<std::size_t>(channel)];
        if (slot.id < 0) {
            continue;
        }
        if (slot.loop && !slot.playingLooped && start(channel, true)) {
            continue;
        }
        finished.push_back(slot.id);
        channelOfId.erase(slot.id);
        slot = Channel{};
    }
    return finished;
}

} // namespace engine::sdl
