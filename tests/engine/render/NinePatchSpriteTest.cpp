#include "engine/nodes/NinePatchSprite.h"

#include "RenderFixture.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace render_test {
namespace {

constexpr Color4B kYellow{255, 255, 0, 255};

// 30 x 20, centre rectangle (10, 5, 10, 10): columns red | green | blue, the top 5 rows white.
Image panel() {
    Image image(30, 20);
    image.fillRect(0, 0, 10, 20, kRed);
    image.fillRect(10, 0, 10, 20, kGreen);
    image.fillRect(20, 0, 10, 20, kBlue);
    image.fillRect(0, 0, 30, 5, kWhite);
    return image;
}

class NinePatchSpriteTest : public RenderFixture, public testing::Test {
protected:
    void SetUp() override {
        setUpEngine();
        ASSERT_TRUE(makeRenderer(Backend::Software));
    }
    void TearDown() override { tearDownEngine(); }

    // Stretched to 100 x 60 around (100, 100): x 50..150, y 70..130.
    void expectStretched(NinePatchSprite* patch) {
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->getContentSize(), Size(30, 20));
        patch->setContentSize(Size(100, 60));
        patch->setPosition(100, 100);
        const Image frame = drawFrame(patch);
        EXPECT_TRUE(colorNear(at(frame, 55, 100), kRed)); // left border keeps 10
        EXPECT_TRUE(colorNear(at(frame, 61, 100), kGreen));
        EXPECT_TRUE(colorNear(at(frame, 145, 100), kBlue)); // right border keeps 10
        EXPECT_TRUE(colorNear(at(frame, 138, 100), kGreen));
        EXPECT_TRUE(colorNear(at(frame, 100, 127), kWhite)); // top border keeps 5
        EXPECT_TRUE(colorNear(at(frame, 100, 123), kGreen));
        EXPECT_TRUE(colorNear(at(frame, 55, 128), kWhite)); // corner
        EXPECT_TRUE(colorNear(at(frame, 100, 71), kGreen));
        EXPECT_TRUE(colorNear(at(frame, 100, 69), kBlack)); // nothing beyond the content
        EXPECT_TRUE(colorNear(at(frame, 151, 100), kBlack));
    }
};

TEST_F(NinePatchSpriteTest, BordersKeepTheirSizeAndTheCentreStretches) {
    writePng("panel.png", panel());
    expectStretched(NinePatchSprite::create("panel.png", Rect(10, 5, 10, 10)));
}

// A picture of a half-size set: its centre rectangle and borders are in content units, twice
// its texels.
TEST_F(NinePatchSpriteTest, AHalfSizePictureKeepsItsBordersInContentUnits) {
    std::filesystem::create_directories(fixtureDir / "sd");
    writePng("sd/panel.png", panel());
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
    Director::getInstance()->setContentScaleFactor(0.5f);
    NinePatchSprite* patch = NinePatchSprite::create("panel.png", Rect(20, 10, 20, 20));
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->getContentSize(), Size(60, 40));
    // Stretched to 100 x 60 around (100, 100): x 50..150, y 70..130.
    patch->setContentSize(Size(100, 60));
    patch->setPosition(100, 100);
    const Image frame = drawFrame(patch);
    EXPECT_TRUE(colorNear(at(frame, 60, 100), kRed)); // left border keeps 20
    EXPECT_TRUE(colorNear(at(frame, 75, 100), kGreen));
    EXPECT_TRUE(colorNear(at(frame, 140, 100), kBlue)); // right border keeps 20
    EXPECT_TRUE(colorNear(at(frame, 125, 100), kGreen));
    EXPECT_TRUE(colorNear(at(frame, 100, 125), kWhite)); // top border keeps 10
    EXPECT_TRUE(colorNear(at(frame, 100, 115), kGreen));
    EXPECT_TRUE(colorNear(at(frame, 100, 69), kBlack));
}

TEST_F(NinePatchSpriteTest, TurnedAtlasFrameStretchesLikeThePictureItHolds) {
    Texture2D* sheet = Texture2D::createWithImage(turnedClockwise(panel()));
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(0, 0, 30, 20), true, Vec2(), Size(30, 20));
    expectStretched(NinePatchSprite::createWithSpriteFrame(frame, Rect(10, 5, 10, 10)));
}

TEST_F(NinePatchSpriteTest, PiecesMeetWithoutASeamAtFractionalSizesAndPlaces) {
    Image plain(30, 20);
    plain.fillRect(0, 0, 30, 20, kGreen);
    writePng("plain.png", plain);
    for (float fraction : {0.0f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f}) {
        auto* patch = NinePatchSprite::create("plain.png", Rect(10, 5, 10, 10));
        ASSERT_NE(patch, nullptr);
        patch->setContentSize(Size(100.3f + fraction, 60.7f - fraction));
        patch->setPosition(100.2f + fraction, 100.45f + fraction);
        const Image frame = drawFrame(patch);
        // Well inside the panel's edges, every pixel of a row and a column is the panel's.
        for (int x = 53; x <= 147; ++x) {
            ASSERT_TRUE(colorNear(at(frame, x, 100), kGreen)) << "x " << x << " at +" << fraction;
        }
        for (int y = 73; y <= 127; ++y) {
            ASSERT_TRUE(colorNear(at(frame, 100, y), kGreen)) << "y " << y << " at +" << fraction;
        }
    }
}

TEST_F(NinePatchSpriteTest, ContentSmallerThanTheBordersShrinksThemInProportion) {
    writePng("panel.png", panel());
    auto* patch = NinePatchSprite::create("panel.png", Rect(10, 5, 10, 10));
    ASSERT_NE(patch, nullptr);
    patch->setContentSize(Size(10, 20)); // borders 10 + 10 drawn 5 + 5, no centre
    patch->setPosition(100, 100);        // x 95..105
    const Image frame = drawFrame(patch);
    EXPECT_TRUE(colorNear(at(frame, 97, 95), kRed));
    EXPECT_TRUE(colorNear(at(frame, 102, 95), kBlue));
    EXPECT_TRUE(colorNear(at(frame, 106, 95), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 94, 95), kBlack));
}

TEST_F(NinePatchSpriteTest, MissingPictureFailsCreationButNoPictureIsAPlainContainer) {
    EXPECT_EQ(NinePatchSprite::create("nowhere.png", Rect(64, 64, 128, 128)), nullptr);
    EXPECT_EQ(log.size(), 1u);

    auto* plain = NinePatchSprite::create();
    ASSERT_NE(plain, nullptr);
    plain->setContentSize(Size(50, 50));
    plain->setPosition(100, 100);
    plain->setOpacity(200);
    auto* child = NinePatchSprite::create();
    plain->addChild(child);
    // Like any node, a window keeps its opacity to itself: the rows on it fade on their own.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    const Image frame = drawFrame(plain, kYellow);
    EXPECT_TRUE(colorNear(at(frame, 100, 100), kYellow));
}

} // namespace
} // namespace render_test
