#pragma once

#include <memory>
#include <string>
#include <unordered_set>

namespace engine {
class Ref;
class Scheduler;
} // namespace engine

// The game's one entry point for sound: short effects, each started at most once per frame,
// their preloading, a switch for effects and one for background music, and the music's fade-out.
// Playback is the engine's AudioEngine. The table scene preloads the effects and sets the
// effects switch from the stored sound setting; cards, undo, automatic moves, menus and the win
// play effects.
//
// Main thread only: the per-frame tick and every caller run in the engine's main loop.
class SoundEngine {
public:
    // Created on first use, with its frame tick registered on the director's scheduler; never
    // destroyed while the program runs. When the director was replaced since (between tests, or
    // by a host that starts over), the tick moves to the new director's scheduler.
    static SoundEngine* getInstance();

    virtual ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // The audio engine's id, or -1 when effects are off, the file was already started in this
    // frame, or the audio engine cannot play it.
    int playEffect(const std::string& file);
    void preloadEffect(const std::string& file);
    // Effects already playing go on when switched off.
    void setSEEnabled(bool enabled);
    bool isSEEnabled() const { return seEnabled; }

    // `file` is kept as a pointer, not copied: the caller's text must outlive the music.
    void startBGM(const char* file);
    // Off stops the music; on restarts the remembered file from the beginning.
    void setBGMEnabled(bool enabled);
    bool isBGMEnabled() const { return bgmEnabled; }
    // Fades the music to silence over 0.3 s on the running scene, then stops and forgets it.
    // Replacing the scene before the end ends the fade and leaves the music playing.
    void fadeOutBGM();

    void pauseAll();
    void resumeAll();

    // Runs every frame before the default priority: a new frame may play every effect again.
    void update(float dt);

private:
    SoundEngine();
    // Registers the frame tick on the current director's scheduler unless it is there already.
    void ensureFrameTick();

    const char* bgmFile = nullptr; // not owned (see startBGM)
    int bgmAudioId = -1;
    std::unordered_set<std::string> effectsPlayedThisFrame;
    bool seEnabled = true;
    bool bgmEnabled = true;
    // The key of the frame tick on the scheduler; owned.
    std::unique_ptr<engine::Ref> tickTarget;
    // The scheduler the tick is registered on; retained, so a new director's scheduler can never
    // take its address and pass for it.
    engine::Scheduler* tickScheduler = nullptr;
};
