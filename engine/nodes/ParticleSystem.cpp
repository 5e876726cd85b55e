/*
 * Simulates a stream of short-lived particles, each a coloured, textured square, and draws all of
 * a system's squares in one call. Settings start from defaults and can be read from a property
 * list; an unreadable definition yields a system that ends at its first step. While the node is on
 * stage, update ages and moves the living, emits new particles at emissionRate, and calls finish
 * once emission is over and none are left. Particles are kept in the parent's space, so draw has
 * to take the node's own transform back out. Random variation comes from one generator shared by
 * all systems.
 */
#include "engine/nodes/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/render/PropertyList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <numbers>
#include <random>
#include <sstream>

namespace engine {
namespace {

constexpr unsigned kDefaultSeed = 1;
// Lives are kept above zero so that every rate of change per second stays finite.
constexpr float kShortestLife = 1e-4f;

// One engine serves every particle system, so reseeding it or adding another system changes the
// numbers the others draw.
std::minstd_rand& generator() {
    static std::minstd_rand engine(kDefaultSeed);
    return engine;
}

// Uniform in -1..1.
float spread() {
    std::minstd_rand& g = generator();
    const double unit = static_cast<double>(g() - std::minstd_rand::min()) /
                        static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
    return static_cast<float>(unit * 2 - 1);
}

// ---- Reading a definition: a missing key or a value of the wrong kind keeps the default.

// A plain number: an integer or a real, finite and of a sane magnitude.
bool toNumber(const Value& value, float& out) {
    const Value::Type type = value.getType();
    if (type != Value::Type::Integer && type != Value::Type::Float && type != Value::Type::Double) {
        return false;
    }
    const double v = value.asDouble();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool readNumber(const ValueMap& dictionary, const char* key, float& out) {
    auto it = dictionary.find(key);
    return it != dictionary.end() && toNumber(it->second, out);
}

void readColor(const ValueMap& dictionary, const char* key, Color4F& out) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || it->second.getType() != Value::Type::Vector) {
        return;
    }
    const ValueVector& parts = it->second.asValueVector();
    // Channels are gathered here first so that one bad entry rejects the whole colour instead of
    // leaving it half changed. Values outside 0..1 pass; varied clamps them at emission.
    float channels[4];
    if (parts.size() != 4 || !toNumber(parts[0], channels[0]) || !toNumber(parts[1], channels[1]) ||
        !toNumber(parts[2], channels[2]) || !toNumber(parts[3], channels[3])) {
        return;
    }
    out = Color4F(channels[0], channels[1], channels[2], channels[3]);
}

void readFlag(const ValueMap& dictionary, const char* key, bool& out) {
    auto it = dictionary.find(key);
    if (it != dictionary.end() && it->second.getType() == Value::Type::Boolean) {
        out = it->second.asBool();
    }
}

std::string readName(const ValueMap& dictionary, const char* key, const std::string& fallback) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || it->second.getType() != Value::Type::String ||
        it->second.asString().empty()) {
        return fallback;
    }
    return it->second.asString();
}

// The definition as a dictionary; a document whose root element is the <dict> itself reads the
// same as one wrapped in <plist>.
bool parseDefinition(const std::string& xml, ValueMap& out) {
    Value parsed;
    bool ok = PropertyList::parse(xml, parsed);
    // PropertyList gets the first try. Only when it refuses the text is the bare dict copied under
    // a new plist root, saved as text and parsed again. out is written on success only.
    if (!ok) {
        pugi::xml_document document;
        if (document.load_buffer(xml.data(), xml.size()) &&
            std::string_view(document.document_element().name()) == "dict") {
            pugi::xml_document wrapped;
            wrapped.append_child("plist").append_copy(document.document_element());
            std::ostringstream text;
            wrapped.save(text);
            ok = PropertyList::parse(text.str(), parsed);
        }
    }
    if (!ok || parsed.getType() != Value::Type::Map) {
        return false;
    }
    out = parsed.asValueMap();
    return true;
}

// Each channel is drawn in its own statement because C++ leaves the evaluation order of function
// arguments open; calling spread inside the Color4F arguments could give different colours for the
// same seed. A base of 0.9 with variance 0.3 ranges over 0.6..1.2 before the clamp and ends in
// 0.6..1.
Color4F varied(const Color4F& base, const Color4F& variance) {
    auto channel = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const float r = channel(base.r + variance.r * spread());
    const float g = channel(base.g + variance.g * spread());
    const float b = channel(base.b + variance.b * spread());
    const float a = channel(base.a + variance.a * spread());
    return Color4F(r, g, b, a);
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createAutoreleased(new (std::nothrow) ParticleSystem(), [&](ParticleSystem* system) {
        return system->initWithFile(plistFile);
    });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int totalParticles) {
    return createAutoreleased(new (std::nothrow) ParticleSystem(), [&](ParticleSystem* system) {
        return system->initWithTotalParticles(totalParticles);
    });
}

ParticleSystem::~ParticleSystem() {
    setTexture(nullptr);
}

// Affects all systems at once, since the generator is shared. Equal seeds repeat a run only if the
// same emissions follow in the same order.
void ParticleSystem::setRandomSeed(unsigned seed) {
    generator().seed(seed);
}

bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) {
        return false;
    }
    totalParticles = std::clamp(count, 0, kMaxParticlesLimit);
    // Emits a full set over one life, so the count settles near the maximum: 100 particles living
    // 2 seconds give 50 per second. Changing life later does not recompute the rate.
    emissionRate = static_cast<float>(totalParticles) / life;
    return true;
}

// A missing, empty or malformed file still returns true. The system then keeps zero particles and
// a zero duration, so its first update stops emission and reaches finish.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!initWithTotalParticles(0)) {
        return false;
    }
    const std::string xml = FileUtils::getInstance()->getStringFromFile(plistFile); // logs
    ValueMap dictionary;
    if (xml.empty() || !parseDefinition(xml, dictionary)) {
        // A missing file has been reported by FileUtils; an empty one is reported here.
        if (!xml.empty() || FileUtils::getInstance()->isFileExist(plistFile)) {
            logPrint(LogPriority::Warn, kEngineLogTag, "ParticleSystem: \"%s\" is %s",
                     plistFile.c_str(), xml.empty() ? "empty" : "not a particle definition");
        }
        // Nothing to show: finished at the first step.
        duration = 0;
        return true;
    }
    readDictionary(dictionary);
    return true;
}

// The readers write straight into the fields, so a missing or mistyped key keeps the value the
// field already had. Order matters near the end: the default rate needs totalParticles and life to
// be final.
void ParticleSystem::readDictionary(const ValueMap& dictionary) {
    float count = 100;
    readNumber(dictionary, "maxParticles", count);
    if (count > kMaxParticlesLimit) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "ParticleSystem: %.0f particles asked for; %d kept", count, kMaxParticlesLimit);
    }
    // Clamped as a float before the cast, which then drops the fraction: 12.9 becomes 12, and a
    // negative count becomes 0.
    totalParticles = static_cast<int>(std::clamp(count, 0.0f, float(kMaxParticlesLimit)));

    readNumber(dictionary, "duration", duration);
    // The raw value goes through the setter so that a negative duration in the file turns into
    // DURATION_INFINITY.
    setDuration(duration);
    readNumber(dictionary, "life", life);
    readNumber(dictionary, "lifeVariance", lifeVar);
    readNumber(dictionary, "speed", speed);
    readNumber(dictionary, "speedVariance", speedVar);
    readNumber(dictionary, "angle", angle);
    readNumber(dictionary, "angleVariance", angleVar);
    readNumber(dictionary, "gravityX", gravity.x);
    readNumber(dictionary, "gravityY", gravity.y);
    readNumber(dictionary, "positionVarianceX", posVar.x);
    readNumber(dictionary, "positionVarianceY", posVar.y);
    readNumber(dictionary, "startSize", startSize);
    readNumber(dictionary, "startSizeVariance", startSizeVar);
    readNumber(dictionary, "endSize", endSize);
    readNumber(dictionary, "endSizeVariance", endSizeVar);
    readColor(dictionary, "startColor", startColor);
    readColor(dictionary, "startColorVariance", startColorVar);
    readColor(dictionary, "endColor", endColor);
    readColor(dictionary, "endColorVariance", endColorVar);
    readNumber(dictionary, "spin", spin);
    readNumber(dictionary, "spinVariance", spinVar);
    bool additive = false;
    readFlag(dictionary, "additive", additive);
    setBlendAdditive(additive);

    // A zero or negative life cannot be divided by, so the whole set is then emitted per second.
    // An explicit emissionRate replaces this default, and the setter raises a negative one to 0.
    float rate =
        life > 0 ? static_cast<float>(totalParticles) / life : static_cast<float>(totalParticles);
    readNumber(dictionary, "emissionRate", rate);
    setEmissionRate(rate);

    setTexture(TextureCache::getInstance()->addImage(
        readName(dictionary, "textureFileName", "particle_soft.png"))); // logs a failure
}

void ParticleSystem::setEmissionRate(float perSecond) {
    assert(std::isfinite(perSecond) && "ParticleSystem: the emission rate must be finite");
    emissionRate = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f;
}

void ParticleSystem::setDuration(float seconds) {
    duration = std::isnan(seconds) || seconds < 0 ? DURATION_INFINITY : seconds;
}

// The new texture is retained before the old one is released: when both are the same object and
// this is its last reference, the reverse order would destroy it. Null just drops the current
// texture, as the destructor does.
void ParticleSystem::setTexture(Texture2D* newTexture) {
    if (newTexture) {
        newTexture->retain();
    }
    if (texture) {
        texture->release();
    }
    texture = newTexture;
}

// Only emission ends here; living particles play out in update. The fraction of a particle still
// owed is dropped so that it cannot carry into a later restart.
void ParticleSystem::stopSystem() {
    active = false;
    emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    active = true;
    elapsed = 0;
    emitCounter = 0;
    // Has to be checked before the clear, because only particles that were on screen make their
    // removal a visible change.
    if (!particles.empty() && isRunning()) {
        noteVisibleChange();
    }
    particles.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Draws one particle's random values and turns start and end values into rates per second, so
// update only has to add rate times dt. The order of the spread calls fixes what a given seed
// produces.
void ParticleSystem::emitParticle() {
    Particle p;
    p.timeToLive = std::max(kShortestLife, life + lifeVar * spread());
    const float x = posVar.x * spread();
    const float y = posVar.y * spread();
    // The node's position is read once, at birth. Moving the node later shifts where new particles
    // appear and leaves the living ones on their own paths.
    p.position = getPosition() + Vec2(x, y);
    const float direction = (angle + angleVar * spread()) * std::numbers::pi_v<float> / 180;
    const float pace = speed + speedVar * spread();
    p.velocity = Vec2(std::cos(direction), std::sin(direction)) * pace;

    const Color4F start = varied(startColor, startColorVar);
    const Color4F end = varied(endColor, endColorVar);
    p.color = start;
    // Red going from 1 to 0 over a life of 2 seconds gives -0.5 per second. The lower bound on
    // timeToLive keeps this division finite.
    p.deltaColor = Color4F((end.r - start.r) / p.timeToLive, (end.g - start.g) / p.timeToLive,
                           (end.b - start.b) / p.timeToLive, (end.a - start.a) / p.timeToLive);

    const float startDiameter = std::max(0.0f, startSize + startSizeVar * spread());
    float endDiameter = startDiameter;
    // START_SIZE_EQUAL_TO_END_SIZE is a marker, not a size: the particle then keeps its start
    // size, and no random number is drawn for the end.
    if (endSize != START_SIZE_EQUAL_TO_END_SIZE) {
        endDiameter = std::max(0.0f, endSize + endSizeVar * spread());
    }
    p.size = startDiameter;
    p.deltaSize = (endDiameter - startDiameter) / p.timeToLive;

    const float turn = spin + spinVar * spread();
    const float endTurn = endSpinVar * spread();
    // turn is already in degrees per second, while endTurn is a total spread over the life: 90 and
    // 30 with a life of 2 seconds give 105 degrees per second.
    p.deltaRotation = turn + endTurn / p.timeToLive;
    particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that NaN is caught too. A step of zero still runs the rest,
    // including the check for the finish, and keeps the upper bound of the clamp below from
    // falling under its lower one.
    if (!(dt > 0) || !std::isfinite(dt)) {
        dt = 0;
    }
    // Taken before ageing so that the step in which the last particle dies still reports a visible
    // change and its picture is cleared.
    const bool hadParticles = !particles.empty();

    // Age and move the living.
    for (std::size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but does not keep
            // their order. i stays put because the particle moved here has not been aged yet.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        // Velocity changes before position, so the move uses the new speed: from rest under
        // gravity -10, a step of 0.1 gives velocity -1 and a move of -0.1.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.color.r = std::clamp(p.color.r + p.deltaColor.r * dt, 0.0f, 1.0f);
        p.color.g = std::clamp(p.color.g + p.deltaColor.g * dt, 0.0f, 1.0f);
        p.color.b = std::clamp(p.color.b + p.deltaColor.b * dt, 0.0f, 1.0f);
        p.color.a = std::clamp(p.color.a + p.deltaColor.a * dt, 0.0f, 1.0f);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Emit for the part of the step that lies within the duration.
    if (active) {
        float emitting = dt;
        if (duration != DURATION_INFINITY) {
            // With a duration of 1, 0.9 elapsed and a step of 0.3, only 0.1 seconds emit. Without
            // this a long last step would emit too many.
            emitting = std::clamp(duration - elapsed, 0.0f, dt);
        }
        elapsed += dt;
        emitCounter += emissionRate * emitting;
        // Whole particles are emitted and the fraction is carried over: at 50 per second, a step
        // of 0.05 owes 2.5, emits 2 and keeps 0.5, so the next such step emits 3.
        const double owed = std::floor(emitCounter);
        emitCounter -= static_cast<float>(owed);
        // Emissions while the system is full are dropped, not saved up.
        const double room =
            static_cast<double>(totalParticles) - static_cast<double>(particles.size());
        // The clamp is done in double before the cast, so a large amount owed cannot overflow int.
        // The inner max covers a system holding more particles than totalParticles.
        const int count = static_cast<int>(std::clamp(owed, 0.0, std::max(0.0, room)));
        for (int i = 0; i < count; ++i) {
            emitParticle();
        }
        if (duration != DURATION_INFINITY && elapsed >= duration) {
            stopSystem();
        }
    }

    if ((hadParticles || !particles.empty()) && isRunning()) {
        noteVisibleChange();
    }
    if (!active && particles.empty()) {
        // Must stay the last thing update does: finish may drop the last reference to this object,
        // after which no member may be touched.
        finish();
    }
}

void ParticleSystem::finish() {
    if (autoRemoveOnFinish && getParent()) {
        RefPtr<ParticleSystem> keep(this); // the parent may hold the last reference
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || particles.empty()) {
        return;
    }
    // Particles live in the parent's space.
    const AffineTransform parentView = transform * getNodeToParentTransform().inverse();
    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    // Four corners and six indices per particle. The buffers are members, so their storage is
    // reused from one draw to the next.
    vertices.resize(particles.size() * 4);
    indices.resize(particles.size() * 6);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        const float half = p.size / 2;
        const float radians = p.rotation * std::numbers::pi_v<float> / 180;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        // Clockwise on screen with y up.
        auto corner = [&](float x, float y) {
            // At 90 degrees c is 0 and s is 1, so a point straight above the centre lands to its
            // right.
            return p.position + Vec2(x * c + y * s, -x * s + y * c);
        };
        const Color4B color = Color4F(p.color.r * tint.r / 255.0f, p.color.g * tint.g / 255.0f,
                                      p.color.b * tint.b / 255.0f, p.color.a * opacity)
                                  .toColor4B();
        Vertex* v = &vertices[i * 4];
        v[0] = {corner(-half, half), color, Vec2(0, 0)};
        v[1] = {corner(half, half), color, Vec2(1, 0)};
        v[2] = {corner(half, -half), color, Vec2(1, 1)};
        v[3] = {corner(-half, -half), color, Vec2(0, 1)};
        const int base = static_cast<int>(i * 4);
        int* quad = &indices[i * 6];
        // Two triangles share the diagonal from corner 0 to corner 2. The third particle has base
        // 8 and gives 8, 9, 10 and 8, 10, 11.
        quad[0] = base;
        quad[1] = base + 1;
        quad[2] = base + 2;
        quad[3] = base;
        quad[4] = base + 2;
        quad[5] = base + 3;
    }
    renderer->drawTriangles(texture, vertices.data(), vertices.size(), indices.data(),
                            indices.size(), parentView, blend);
}

} // namespace engine
