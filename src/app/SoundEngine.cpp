/*
 * Plays effects and background music through AudioEngine from one lazily created object.
 * getInstance makes sure a per-frame tick sits on the current director's scheduler; that tick
 * empties the set of file names that playEffect fills, which is what limits a file to one start
 * per frame. The music side keeps a file pointer and the id of the last track started, which a new
 * start, the switch and the fade-out share.
 */
#include "app/SoundEngine.h"

#include "engine/actions/ActionFloat.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Sequence.h"
#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"

#include <new>

namespace {

// A scheduler target of its own: the sound engine is no scene-graph object.
class FrameTickTarget : public engine::Ref {};

constexpr int kFrameTickPriority = -1; // before the default priority 0
constexpr float kBgmFadeSeconds = 0.3f;

} // namespace

SoundEngine* SoundEngine::getInstance() {
    static SoundEngine* instance = new (std::nothrow) SoundEngine();
    if (instance) {
        instance->ensureFrameTick();
    }
    return instance;
}

SoundEngine::SoundEngine()
    : tickTarget(std::make_unique<FrameTickTarget>()) {}

SoundEngine::~SoundEngine() {
    if (tickScheduler) {
        // The tick's callback captures this, so it has to leave the scheduler before the object
        // goes.
        tickScheduler->unscheduleUpdate(tickTarget.get());
        tickScheduler->release();
    }
    engine::AudioEngine::end();
}

void SoundEngine::ensureFrameTick() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler == tickScheduler) {
        return;
    }
    if (tickScheduler) {
        tickScheduler->unscheduleUpdate(tickTarget.get());
        tickScheduler->release();
    }
    scheduler->retain();
    tickScheduler = scheduler;
    // What was played under the old director belongs to frames that are over.
    effectsPlayedThisFrame.clear();
    // Bookkeeping: on a frame where nothing plays, the tick has nothing to clear.
    scheduler->scheduleUpdate(
        tickTarget.get(), kFrameTickPriority, false, [this](float dt) { update(dt); },
        engine::Scheduler::UpdateKind::Bookkeeping);
}

void SoundEngine::update(float /*dt*/) {
    if (!effectsPlayedThisFrame.empty()) {
        effectsPlayedThisFrame.clear();
    }
}

int SoundEngine::playEffect(const std::string& file) {
    // Tested before the set is touched, so a muted request does not use up the file's start for
    // this frame.
    if (!seEnabled) {
        return engine::AudioEngine::INVALID_AUDIO_ID;
    }
    if (effectsPlayedThisFrame.count(file) > 0) {
        return engine::AudioEngine::INVALID_AUDIO_ID;
    }
    const int id = engine::AudioEngine::play2d(file, false, 1.0f);
    // Recorded whatever play2d returned: a file that failed is not tried again until the next
    // tick.
    effectsPlayedThisFrame.insert(file);
    return id;
}

void SoundEngine::preloadEffect(const std::string& file) {
    engine::AudioEngine::preload(file);
}

void SoundEngine::setSEEnabled(bool enabled) {
    seEnabled = enabled;
}

void SoundEngine::startBGM(const char* file) {
    // Remembered even while music is off, so that switching it on later has a file to start.
    bgmFile = file;
    if (bgmAudioId != engine::AudioEngine::INVALID_AUDIO_ID) {
        engine::AudioEngine::stop(bgmAudioId);
    }
    if (bgmEnabled && file) {
        bgmAudioId = engine::AudioEngine::play2d(file, true, 1.0f);
    }
}

void SoundEngine::setBGMEnabled(bool enabled) {
    // Repeating the current setting changes nothing, so music that is playing does not start over.
    if (enabled != bgmEnabled && bgmFile) {
        if (enabled) {
            bgmEnabled = true; // startBGM plays only while music is on
            startBGM(bgmFile);
        } else {
            engine::AudioEngine::stop(bgmAudioId);
        }
    }
    bgmEnabled = enabled;
}

void SoundEngine::fadeOutBGM() {
    if (bgmAudioId == engine::AudioEngine::INVALID_AUDIO_ID) {
        return;
    }
    const int id = bgmAudioId;
    auto forget = [this, id] {
        engine::AudioEngine::stop(id);
        bgmFile = nullptr; // a later setBGMEnabled(true) must not bring it back
    };
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        forget(); // nothing to run the fade on: end where the fade would
        return;
    }
    // Starting from the track's current volume keeps the fade from jumping at its first step.
    const float volume = engine::AudioEngine::getVolume(id);
    auto* fade = engine::ActionFloat::create(kBgmFadeSeconds, volume, 0.0f, [id](float value) {
        engine::AudioEngine::setVolume(id, value);
    });
    // The stop comes second in the sequence, so it runs only once the fade has ended.
    scene->runAction(engine::Sequence::create(fade, engine::CallFunc::create(forget)));
}

void SoundEngine::pauseAll() {
    engine::AudioEngine::pauseAll();
}

void SoundEngine::resumeAll() {
    engine::AudioEngine::resumeAll();
}
