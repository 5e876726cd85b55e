#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace engine {

enum class AudioState { Invalid = -1, Playing, Paused };

// Plays sound files by name, each play under an id of its own (ids are not reused while the
// id is alive; a sound that ended frees its id). Files are found through FileUtils. A file that
// cannot be found or played gives INVALID_AUDIO_ID, with one log line per missing name; calls
// on an id that has ended do nothing.
//
// The sound is made by the installed back end: SilentAudioBackend until the host installs
// another (the desktop program installs the SDL_mixer one).
//
// Main thread only. Back ends report ended sounds through `takeFinished`, which is drained at
// the start of every call here, so ids and states are current whenever they are asked for.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;

    // `volume` is clamped into 0..1.
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    static void stop(int audioId);
    static void stopAll();
    static void setVolume(int audioId, float volume);
    // 0 for an id that is not playing.
    static float getVolume(int audioId);
    static void setLoop(int audioId, bool loop);
    static bool isLoop(int audioId);
    static AudioState getState(int audioId);

    static bool preload(const std::string& file);
    // Stops the sounds playing the file and frees it.
    static void uncache(const std::string& file);
    static void uncacheAll();

    // Pauses what plays now; sounds started later play. resumeAll resumes what pauseAll paused.
    static void pauseAll();
    static void resumeAll();

    // The app left the screen / came back (Application's host entries call these). In between,
    // every sound is silent, those started meanwhile too, and reads as paused; coming back
    // resumes what the background silenced, not what pauseAll had paused; a resumeAll called
    // meanwhile takes effect on the return. A new back end (setBackend) starts in the foreground.
    static void enterBackground();
    static void enterForeground();
    static bool isInBackground();

    // Stops everything, frees every decoded file and shuts the back end down; the silent back
    // end takes over.
    static void end();

    // Replaces the back end (after stopping everything); null installs a silent one. The new one
    // preloads every file preloaded and not uncached since, so a device may open late.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* getBackend(); // owned by AudioEngine; valid until the next setBackend
};

} // namespace engine
