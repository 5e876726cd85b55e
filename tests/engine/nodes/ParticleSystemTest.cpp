/*
 * Drives particle systems through the director's main loop and checks what they hold, draw and
 * report after a known number of frames. A test writes a small plist definition, or loads one of
 * the game's own, puts the system on the running scene and steps time in fixed sixtieths of a
 * second. Expected values then follow by hand from rate, life and duration, with tolerances for
 * the stepping. The random generator is seeded before a test begins, so variances give the same
 * particles on each run.
 */
#include "engine/nodes/ParticleSystem.h"

#include "engine/app/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace engine;
using render_test::RenderFixture;

constexpr float kFrame = 1.0f / 60;

class ParticleSystemTest : public RenderFixture, public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngine();
        ParticleSystem::setRandomSeed(7);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    void TearDown() override { tearDownEngine(); }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            Director::getInstance()->mainLoop(kFrame);
        }
    }

    // A definition file of the given keys; values are raw plist elements.
    std::string definition(const std::string& name,
                           const std::map<std::string, std::string>& entries) {
        // Values go in unescaped, so each must be a complete element such as the result of real().
        // The map sorts the keys, so the file lists them alphabetically whatever order a test
        // writes them in.
        std::string xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>";
        for (const auto& [key, value] : entries) {
            xml += "<key>" + key + "</key>" + value;
        }
        writeFixture(name, xml + "</dict></plist>");
        return name;
    }
    static std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }

    // A system on stage, held by the test as well as by the scene.
    RefPtr<ParticleSystem> onStage(const std::string& file) {
        // The second reference matters once a finished system removes itself: getParent() and
        // getParticleCount() are still asked after that.
        RefPtr<ParticleSystem> system(ParticleSystem::create(file));
        scene->addChild(system);
        return system;
    }

    Scene* scene = nullptr; // retained by the director
};

TEST_F(ParticleSystemTest, FiniteSystemFinishesAfterItsDurationAndLastLife) {
    const std::string file = definition("finite.plist", {{"duration", real(0.5)},
                                                         {"life", real(0.4)},
                                                         {"lifeVariance", real(0.1)},
                                                         {"emissionRate", real(60)}});
    // About one particle is born per frame, with a life between 0.3 and 0.5 s. The last birth is
    // near 0.5 s, so the last death comes no later than about 1 s.
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "kept");
        RefPtr<ParticleSystem> system = onStage(file);
        system->setAutoRemoveOnFinish(autoRemove);
        frames(27); // 0.45 s
        EXPECT_TRUE(system->isActive());
        frames(6); // 0.55 s: the duration has run out, the last particles live on
        EXPECT_FALSE(system->isActive());
        EXPECT_GT(system->getParticleCount(), 0);
        frames(15); // 0.8 s: no particle born before 0.5 s can be dead before 0.8 s
        // Emission stopped 0.3 s ago, yet the auto-removing system must still have its parent: the
        // end of the duration alone does not take it off the scene.
        EXPECT_EQ(system->getParent(), scene);
        frames(13); // 1.02 s > duration + longest life
        EXPECT_EQ(system->getParticleCount(), 0);
        EXPECT_EQ(system->getParent(), autoRemove ? nullptr : scene);
        if (!autoRemove) {
            system->removeFromParent();
        }
    }
}

TEST_F(ParticleSystemTest, EndlessSystemKeepsEmitting) {
    RefPtr<ParticleSystem> system = onStage(
        definition("endless.plist",
                   {{"duration", real(-1)}, {"life", real(0.5)}, {"emissionRate", real(40)}}));
    system->setAutoRemoveOnFinish(true);
    frames(600);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getParent(), scene);
    // In the steady state births and deaths balance: rate x life alive.
    EXPECT_NEAR(system->getParticleCount(), 20, 2);
}

TEST_F(ParticleSystemTest, EmitsAtItsRateUntilFull) {
    struct Case {
        float rate;
        float maxParticles;
        int expected; // after one second, nobody dying
    };
    // Most rates give a frame no whole number of particles: 140 / 60 is 2.33 and 270 / 60 is 4.5.
    // Dropping the fraction each frame would leave 120 and 240 after 60 frames, so the remainder
    // has to carry over. The last case asks for 270 with room for 50.
    for (const Case& c :
         {Case{30, 1000, 30}, Case{140, 1000, 140}, Case{270, 1000, 270}, Case{270, 50, 50}}) {
        SCOPED_TRACE(c.rate);
        RefPtr<ParticleSystem> system = onStage(
            definition("rate.plist", {{"life", real(30)}, {"maxParticles", real(c.maxParticles)}}));
        // Without this call the rate would be derived from the file as maxParticles / life, for
        // the first case 1000 / 30 or about 33 per second.
        system->setEmissionRate(c.rate); // as the game does after loading
        frames(60);
        EXPECT_NEAR(system->getParticleCount(), c.expected, 1);
        system->removeFromParent();
    }

    // A full system drops what it cannot hold: nothing bursts out once there is room again.
    RefPtr<ParticleSystem> full = onStage(
        definition("full.plist",
                   {{"life", real(0.5)}, {"maxParticles", real(10)}, {"emissionRate", real(60)}}));
    // The effect asks for 60 x 0.5 = 30 living particles with room for 10. Looking after each of
    // the 120 frames catches the peak across several generations.
    int most = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        most = std::max(most, full->getParticleCount());
    }
    EXPECT_EQ(most, 10);
}

TEST_F(ParticleSystemTest, ParticlesMoveSizeAndFadeOverTheirLife) {
    // A cap of one with a rate far above one per frame yields a single particle in the first
    // frame. Its life of 2 s outlasts the test, so index 0 stays the same particle.
    RefPtr<ParticleSystem> system = onStage(definition(
        "motion.plist",
        {{"maxParticles", "<integer>1</integer>"},
         {"emissionRate", real(1000)},
         {"life", real(2)},
         {"speed", real(100)},
         {"angle", real(0)},
         {"gravityY", real(-100)},
         {"startSize", real(40)},
         {"endSize", real(20)},
         {"startColor", "<array><real>1</real><real>0</real><real>0</real><real>1</real></array>"},
         {"endColor", "<array><real>0</real><real>0</real><real>1</real><real>0</real></array>"},
         {"spin", real(90)}}));
    system->setPosition(50, 60);
    frames(1);
    ASSERT_EQ(system->getParticleCount(), 1);
    // Copied, since the particle in the vector moves on. The exact match also shows that a
    // particle is not moved in the frame of its birth.
    const Vec2 born = system->getParticles()[0].position;
    EXPECT_EQ(born, Vec2(50, 60));
    frames(60);
    const ParticleSystem::Particle& p = system->getParticles().at(0);
    // One second on: 100 to the right, fallen by g t^2 / 2 (within the step's error).
    EXPECT_NEAR(p.position.x - born.x, 100, 0.5);
    // The exact fall is 50. Sixty steps of 1/60 s sum to 49.2 or 50.8, depending on whether
    // position or velocity is updated first, so 1.5 covers both.
    EXPECT_NEAR(p.position.y - born.y, -50, 1.5);
    // Half of the life is over, so size and colour stand midway: (40 + 20) / 2 = 30, red from 1 to
    // 0.5, blue from 0 to 0.5, alpha from 1 to 0.5.
    EXPECT_NEAR(p.size, 30, 0.2);
    EXPECT_NEAR(p.color.r, 0.5, 0.01);
    EXPECT_NEAR(p.color.b, 0.5, 0.01);
    EXPECT_NEAR(p.color.a, 0.5, 0.01);
    EXPECT_NEAR(p.rotation, 90, 0.5);
}

TEST_F(ParticleSystemTest, ParticlesStayInTheParentsSpaceWhenTheSystemMoves) {
    RefPtr<ParticleSystem> system = onStage(definition(
        "still.plist", {{"speed", real(0)}, {"life", real(5)}, {"emissionRate", real(30)}}));
    frames(30);
    const std::vector<ParticleSystem::Particle> before = system->getParticles();
    ASSERT_FALSE(before.empty());
    system->setPosition(300, 0);
    frames(30);
    // With a life of 5 s nobody has died, so the first before.size() entries are still the
    // particles born at the origin. Later births are appended, which is why the last entry is
    // checked for the new position.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(system->getParticles()[i].position, Vec2(0, 0));
    }
    EXPECT_EQ(system->getParticles().back().position, Vec2(300, 0));
}

TEST_F(ParticleSystemTest, TheGamesEffectsLoadWithTheirKeys) {
    struct Case {
        const char* file;
        int maxParticles;
        float duration, rate, life, lifeVar, angleVar, gravityY, posVarX, startSize, endSize;
        float startRed;
    };
    for (const Case& c :
         {Case{"particle_clear.plist", 260, 1.4f, 140, 1.8f, 0.6f, 75, -280, 260, 22, 6, 0.8f},
          Case{"fireflower.plist", 50, 0.2f, 250, 0.9f, 0.25f, 180, -160, 4, 22, 5, 1.0f}}) {
        SCOPED_TRACE(c.file);
        log.clear();
        RefPtr<ParticleSystem> system(ParticleSystem::create(c.file));
        EXPECT_TRUE(log.empty()) << log.all();
        EXPECT_EQ(system->getTotalParticles(), c.maxParticles);
        EXPECT_FLOAT_EQ(system->getDuration(), c.duration);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.rate);
        EXPECT_FLOAT_EQ(system->getLife(), c.life);
        EXPECT_FLOAT_EQ(system->getLifeVar(), c.lifeVar);
        EXPECT_FLOAT_EQ(system->getAngleVar(), c.angleVar);
        EXPECT_FLOAT_EQ(system->getGravity().y, c.gravityY);
        EXPECT_FLOAT_EQ(system->getPosVar().x, c.posVarX);
        EXPECT_FLOAT_EQ(system->getStartSize(), c.startSize);
        EXPECT_FLOAT_EQ(system->getEndSize(), c.endSize);
        EXPECT_FLOAT_EQ(system->getStartColor().r, c.startRed);
        EXPECT_TRUE(system->isBlendAdditive());
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getContentSize(), Size(64, 64));

        // As the win uses them: set up, added, and gone once played out.
        system->setEndSpinVar(619);
        system->setAutoRemoveOnFinish(true);
        scene->addChild(system);
        // The longest possible run is duration plus life plus its variance: 1.4 + 1.8 + 0.6 = 3.8
        // s, about 228 frames, for the first file. Two more leave room for the cast's truncation
        // and the removal.
        frames(static_cast<int>((c.duration + c.life + c.lifeVar) * 60) + 2);
        EXPECT_EQ(system->getParent(), nullptr);
    }
}

TEST_F(ParticleSystemTest, DamagedDefinitionsFallBackToDefaults) {
    // A <dict> as the root element reads as if wrapped in <plist>.
    writeFixture("bare.plist", "<dict><key>life</key><real>3</real><key>maxParticles</key>"
                               "<integer>12</integer></dict>");
    RefPtr<ParticleSystem> bare(ParticleSystem::create("bare.plist"));
    EXPECT_FLOAT_EQ(bare->getLife(), 3);
    EXPECT_EQ(bare->getTotalParticles(), 12);
    EXPECT_FLOAT_EQ(bare->getEmissionRate(), 4); // maxParticles / life when not given

    // Values of the wrong kind keep the defaults; unknown keys are ignored.
    RefPtr<ParticleSystem> odd(ParticleSystem::create(
        definition("odd.plist", {{"life", "<string>long</string>"},
                                 {"speed", "<true/>"},
                                 {"startColor", "<array><real>0.5</real></array>"},
                                 {"endColor", "<real>1</real>"},
                                 {"additive", "<integer>1</integer>"},
                                 {"textureFileName", "<integer>3</integer>"},
                                 {"whatever", real(1)}})));
    EXPECT_FLOAT_EQ(odd->getLife(), 1);
    EXPECT_FLOAT_EQ(odd->getSpeed(), 100);
    EXPECT_EQ(odd->getStartColor(), Color4F(1, 1, 1, 1));
    EXPECT_EQ(odd->getEndColor(), Color4F(1, 1, 1, 0));
    EXPECT_FALSE(odd->isBlendAdditive());
    EXPECT_NE(odd->getTexture(), nullptr); // the default picture
    EXPECT_EQ(odd->getDuration(), ParticleSystem::DURATION_INFINITY);

    // Files that give nothing to show: one report each, and an empty system that leaves at once.
    writeFixture("broken.plist", "<plist><dict><key>life</key></plist>");
    writeFixture("empty.plist", "");
    for (const char* file : {"broken.plist", "empty.plist", "missing.plist"}) {
        SCOPED_TRACE(file);
        log.clear();
        RefPtr<ParticleSystem> empty = onStage(file);
        EXPECT_EQ(log.size(), 1u);
        EXPECT_EQ(log.count(file), 1);
        empty->setAutoRemoveOnFinish(true);
        // One frame is enough: with no particle to wait for, finishing and removal happen in the
        // same step.
        frames(1);
        EXPECT_EQ(empty->getParticleCount(), 0);
        EXPECT_EQ(empty->getParent(), nullptr);
    }

    // A count no effect needs is held to the limit instead of exhausting memory.
    log.clear();
    RefPtr<ParticleSystem> greedy(ParticleSystem::create(
        definition("greedy.plist", {{"maxParticles", "<integer>50000</integer>"}})));
    EXPECT_EQ(greedy->getTotalParticles(), ParticleSystem::kMaxParticlesLimit);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ParticleSystemTest, LiveSystemMarksEveryFrameChangedUntilItsLastParticleDies) {
    RefPtr<ParticleSystem> system = onStage(
        definition("short.plist",
                   {{"duration", real(0.1)}, {"life", real(0.2)}, {"emissionRate", real(100)}}));
    int changedFrames = 0;
    for (int i = 0; i < 60; ++i) {
        const std::uint64_t serial = Node::getChangeSerial();
        frames(1);
        changedFrames += Node::getChangeSerial() != serial;
    }
    // Particles live from about 0.02 s to 0.3 s: some 17 frames, then the picture stands still.
    EXPECT_GE(changedFrames, 15);
    // The upper bound covers the quiet part: of the 60 frames at least 40 must leave the serial
    // alone.
    EXPECT_LE(changedFrames, 20);
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndEndSpinSpreadsTheTurns) {
    const std::string file =
        definition("seeded.plist",
                   {{"speedVariance", real(50)}, {"angleVariance", real(180)}, {"life", real(1)}});
    auto run = [&](float endSpinVar) {
        // Each run reseeds and so draws the same random numbers; otherwise the second run would
        // continue the first one's sequence.
        ParticleSystem::setRandomSeed(99);
        RefPtr<ParticleSystem> system = onStage(file);
        system->setEndSpinVar(endSpinVar);
        frames(30);
        std::vector<ParticleSystem::Particle> particles = system->getParticles();
        system->removeFromParent();
        return particles;
    };
    const auto first = run(0);
    const auto second = run(0);
    // Equal sizes are asserted, not just expected, because the loop below indexes second with
    // first's range.
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GT(first.size(), 10u);
    float turnSpread = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].position, second[i].position);
        EXPECT_EQ(first[i].rotation, 0);
    }
    for (const ParticleSystem::Particle& p : run(619)) {
        turnSpread = std::max(turnSpread, std::fabs(p.deltaRotation));
    }
    // Up to 619 degrees over a one-second life.
    EXPECT_GT(turnSpread, 300);
    EXPECT_LE(turnSpread, 619.5);
}

TEST_F(ParticleSystemTest, DrawsItsParticlesAsOneBatch) {
    ASSERT_TRUE(makeRenderer(render_test::Backend::Software));
    // Start and end colour are equal so that age does not matter, and speed 0 leaves only the
    // horizontal variance. Centres lie at x 60 to 140 and y 100, and size 30 reaches 15 further,
    // well short of y 180.
    RefPtr<ParticleSystem> system = onStage(definition(
        "draw.plist",
        {{"speed", real(0)},
         {"life", real(10)},
         {"emissionRate", real(120)},
         {"startSize", real(30)},
         {"positionVarianceX", real(40)},
         {"startColor", "<array><real>1</real><real>0</real><real>0</real><real>1</real></array>"},
         {"endColor", "<array><real>1</real><real>0</real><real>0</real><real>1</real></array>"},
         {"additive", "<true/>"}}));
    system->setPosition(100, 100);
    frames(30);
    ASSERT_GT(system->getParticleCount(), 20);
    const Image frame = drawFrame(scene);
    // About 60 particles are alive, 30 frames at 2 each, and they must share a single draw call.
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);
    // The soft dot is brightest at its centre: red where particles are, black far from them.
    EXPECT_GT(at(frame, 100, 100).r, 100);
    EXPECT_EQ(at(frame, 100, 100).g, 0);
    EXPECT_EQ(at(frame, 100, 180).r, 0);
    // The node's opacity fades every particle.
    system->setOpacity(0);
    EXPECT_EQ(at(drawFrame(scene), 100, 100).r, 0);
}

} // namespace
