/*
 * Stands in for a real mixer: each request is appended as a record to `calls` and no sound device
 * is touched. A one-shot sound counts as over the moment it is played, so its id waits in `ended`
 * until takeFinished hands it out. Fields a request has no use for hold fillers: an empty file, id
 * -1, false or 0.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <utility>

namespace engine {

bool SilentAudioBackend::play(int id, const std::string& file, const std::string&, bool loop,
                              float volume) {
    calls.push_back({"play", file, id, loop, volume});
    // After play(7, ..., false, 1) the next takeFinished returns {7}, even if stop(7) came in
    // between; a looped sound is never queued.
    if (!loop) {
        ended.push_back(id);
    }
    return true;
}

void SilentAudioBackend::stop(int id) {
    calls.push_back({"stop", {}, id, false, 0});
}
void SilentAudioBackend::stopAll() {
    calls.push_back({"stopAll", {}, -1, false, 0});
}

void SilentAudioBackend::setVolume(int id, float volume) {
    calls.push_back({"setVolume", {}, id, false, volume});
}

void SilentAudioBackend::setLoop(int id, bool loop) {
    calls.push_back({"setLoop", {}, id, loop, 0});
}

void SilentAudioBackend::pauseAll() {
    calls.push_back({"pauseAll", {}, -1, false, 0});
}
void SilentAudioBackend::resumeAll() {
    calls.push_back({"resumeAll", {}, -1, false, 0});
}

void SilentAudioBackend::pause(int id) {
    calls.push_back({"pause", {}, id, false, 0});
}
void SilentAudioBackend::resume(int id) {
    calls.push_back({"resume", {}, id, false, 0});
}

bool SilentAudioBackend::preload(const std::string& file, const std::string&) {
    calls.push_back({"preload", file, -1, false, 0});
    return true;
}

void SilentAudioBackend::uncache(const std::string& file, const std::string&) {
    calls.push_back({"uncache", file, -1, false, 0});
}

void SilentAudioBackend::uncacheAll() {
    calls.push_back({"uncacheAll", {}, -1, false, 0});
}

std::vector<int> SilentAudioBackend::takeFinished() {
    // Leaves `ended` empty, so no play is reported twice.
    return std::exchange(ended, {});
}

} // namespace engine
