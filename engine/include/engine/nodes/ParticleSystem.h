#pragma once

#include "engine/base/Color.h"
#include "engine/base/Value.h"
#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"

#include <string>
#include <vector>

namespace engine {

class Texture2D;

// A particle effect read from a property list (resources/particles/README.md): particles are
// born at the system's position (within the position variance) at the emission rate while the
// system emits, move with their speed and the gravity, and go from their start to their end
// size and colour over their life, turning at their spin. They live in the parent's space: a
// system that moves leaves its particles where they were born. The system steps while it is on
// stage and draws all its particles as one batch of textured, tinted, turned quads.
//
// A system with a positive duration stops emitting when it has run out and has finished once
// its last particle has died; set to remove itself on finish, it then leaves its parent. A file
// that cannot be read or is not a property list is reported once and gives an empty system that
// finishes at once.
//
// Randomness comes from one generator of the engine's own (never the C library's rand, which
// the game's deal owns), seeded with a fixed value at start, so runs are repeatable.
class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    // The most particles a file may ask for; more is taken as this many.
    static constexpr int kMaxParticlesLimit = 10000;

    static ParticleSystem* create(const std::string& plistFile);
    // A system with the file format's defaults and no texture; for effects built in code.
    static ParticleSystem* createWithTotalParticles(int totalParticles);
    ~ParticleSystem() override;

    // Reseeds the shared generator (tests).
    static void setRandomSeed(unsigned seed);

    // Emission
    void setEmissionRate(float perSecond);
    float getEmissionRate() const { return emissionRate; }
    // Seconds of emission; DURATION_INFINITY (or any negative value) emits for ever.
    void setDuration(float seconds);
    float getDuration() const { return duration; }
    int getTotalParticles() const { return totalParticles; }
    int getParticleCount() const { return static_cast<int>(particles.size()); }
    // Whether the system still emits.
    bool isActive() const { return active; }
    bool isFull() const { return getParticleCount() >= totalParticles; }
    // Stops emitting; living particles play out.
    void stopSystem();
    // Kills every particle and emits again from the start.
    void resetSystem();
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }

    // Particle properties (file keys in brackets)
    void setLife(float seconds) { life = seconds; } // life
    float getLife() const { return life; }
    void setLifeVar(float seconds) { lifeVar = seconds; } // lifeVariance
    float getLifeVar() const { return lifeVar; }
    void setSpeed(float unitsPerSecond) { speed = unitsPerSecond; } // speed
    float getSpeed() const { return speed; }
    void setSpeedVar(float unitsPerSecond) { speedVar = unitsPerSecond; } // speedVariance
    float getSpeedVar() const { return speedVar; }
    void setAngle(float degrees) { angle = degrees; } // angle
    float getAngle() const { return angle; }
    void setAngleVar(float degrees) { angleVar = degrees; } // angleVariance
    float getAngleVar() const { return angleVar; }
    void setGravity(const Vec2& unitsPerSecond2) { gravity = unitsPerSecond2; } // gravityX/Y
    const Vec2& getGravity() const { return gravity; }
    void setPosVar(const Vec2& units) { posVar = units; } // positionVarianceX/Y
    const Vec2& getPosVar() const { return posVar; }
    void setStartSize(float units) { startSize = units; } // startSize
    float getStartSize() const { return startSize; }
    void setStartSizeVar(float units) { startSizeVar = units; } // startSizeVariance
    float getStartSizeVar() const { return startSizeVar; }
    // START_SIZE_EQUAL_TO_END_SIZE keeps each particle's start size.
    void setEndSize(float units) { endSize = units; } // endSize
    float getEndSize() const { return endSize; }
    void setEndSizeVar(float units) { endSizeVar = units; } // endSizeVariance
    float getEndSizeVar() const { return endSizeVar; }
    void setStartColor(const Color4F& color) { startColor = color; } // startColor
    const Color4F& getStartColor() const { return startColor; }
    void setStartColorVar(const Color4F& color) { startColorVar = color; } // startColorVariance
    const Color4F& getStartColorVar() const { return startColorVar; }
    void setEndColor(const Color4F& color) { endColor = color; } // endColor
    const Color4F& getEndColor() const { return endColor; }
    void setEndColorVar(const Color4F& color) { endColorVar = color; } // endColorVariance
    const Color4F& getEndColorVar() const { return endColorVar; }
    // Degrees per second, clockwise as node rotations.
    void setSpin(float degreesPerSecond) { spin = degreesPerSecond; } // spin
    float getSpin() const { return spin; }
    void setSpinVar(float degreesPerSecond) { spinVar = degreesPerSecond; } // spinVariance
    float getSpinVar() const { return spinVar; }
    // The spread of the angle each particle has turned through by the end of its life, degrees,
    // on top of its spin; none in the file format, set by code.
    void setEndSpinVar(float degrees) { endSpinVar = degrees; }
    float getEndSpinVar() const { return endSpinVar; }
    void setBlendAdditive(bool additive) {
        blend = additive ? BlendMode::Additive : BlendMode::Normal;
    }
    bool isBlendAdditive() const { return blend == BlendMode::Additive; } // additive

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture; } // retained by this system; may be null

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    // One living particle, in the parent's space.
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        Color4F color;
        Color4F deltaColor; // per second
        float size = 0;
        float deltaSize = 0; // per second
        float rotation = 0;  // degrees, clockwise
        float deltaRotation = 0;
        float timeToLive = 0;
    };
    const std::vector<Particle>& getParticles() const { return particles; }

protected:
    ParticleSystem() = default;
    virtual bool initWithTotalParticles(int totalParticles);
    virtual bool initWithFile(const std::string& plistFile);

private:
    void readDictionary(const ValueMap& dictionary);
    void emitParticle();
    void finish();

    // Emission
    int totalParticles = 100;
    float emissionRate = 100;
    float duration = DURATION_INFINITY;
    float elapsed = 0;
    float emitCounter = 0; // particles owed, fractional
    bool active = true;
    bool autoRemoveOnFinish = false;

    // Particle properties, the file format's defaults
    float life = 1;
    float lifeVar = 0;
    float speed = 100;
    float speedVar = 0;
    float angle = 90;
    float angleVar = 0;
    Vec2 gravity;
    Vec2 posVar;
    float startSize = 32;
    float startSizeVar = 0;
    float endSize = START_SIZE_EQUAL_TO_END_SIZE;
    float endSizeVar = 0;
    Color4F startColor{1, 1, 1, 1};
    Color4F startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0};
    Color4F endColorVar{0, 0, 0, 0};
    float spin = 0;
    float spinVar = 0;
    float endSpinVar = 0;
    BlendMode blend = BlendMode::Normal;

    Texture2D* texture = nullptr; // one reference
    std::vector<Particle> particles;
    std::vector<Vertex> vertices; // drawing scratch
    std::vector<int> indices;
};

} // namespace engine
