#include "engine/nodes/Sprite.h"

#include "RenderFixture.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/render/Texture2D.h"

namespace render_test {
namespace {

constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kMagenta{255, 0, 255, 255};

// 40 x 20, one colour per quadrant: top-left red, top-right green, bottom-left blue, bottom-right
// white. Any wrong flip or turn moves a colour to another quadrant.
Image quadrants() {
    Image image(40, 20);
    image.fillRect(0, 0, 20, 10, kRed);
    image.fillRect(20, 0, 20, 10, kGreen);
    image.fillRect(0, 10, 20, 10, kBlue);
    image.fillRect(20, 10, 20, 10, kWhite);
    return image;
}

Sprite* solidSprite(int w, int h, Color4B color) {
    return Sprite::createWithTexture(Texture2D::createWithImage(Image(w, h, color)));
}

struct OrientationCase {
    const char* name;
    bool storedTurned; // the texels hold the picture turned clockwise (rotated atlas frame)
    float rotation;
    float scaleX;
    bool flipX, flipY;
    // Seen on screen at the quadrants of the sprite's box: top-left, top-right, bottom-left,
    // bottom-right.
    Color4B topLeft, topRight, bottomLeft, bottomRight;
};

void PrintTo(const OrientationCase& c, std::ostream* out) {
    *out << c.name;
}

class SpriteOrientationTest : public RenderFixture,
                              public testing::TestWithParam<std::tuple<Backend, OrientationCase>> {
protected:
    void SetUp() override {
        setUpEngine();
        if (!makeRenderer(std::get<0>(GetParam()))) {
            skipOrFail();
        }
    }
    void TearDown() override { tearDownEngine(); }
};

// Fast copies (plain, flipped, mirrored by a negative scale, 180 degrees as a double flip is not
// axis-aligned here but the copy path's flips are) and the triangle path (quarter turns) must
// agree on where every texel goes, for plain and turned atlas texels alike.
TEST_P(SpriteOrientationTest, PictureLandsUprightUnlessFlippedOrTurned) {
    const OrientationCase& c = std::get<1>(GetParam());
    const Image picture = quadrants();
    Sprite* sprite =
        c.storedTurned
            ? Sprite::createWithTexture(Texture2D::createWithImage(turnedClockwise(picture)),
                                        Rect(0, 0, 40, 20), true)
            : Sprite::createWithTexture(Texture2D::createWithImage(picture));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    sprite->setPosition(100, 100);
    sprite->setRotation(c.rotation);
    sprite->setScaleX(c.scaleX);
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);

    const Image frame = drawFrame(sprite);
    // After a quarter turn the box is 20 wide and 40 high.
    const bool quarter = static_cast<int>(c.rotation) % 180 != 0;
    const int dx = quarter ? 5 : 10, dy = quarter ? 10 : 5;
    EXPECT_TRUE(colorNear(at(frame, 100 - dx, 100 + dy), c.topLeft)) << "top-left";
    EXPECT_TRUE(colorNear(at(frame, 100 + dx - 1, 100 + dy), c.topRight)) << "top-right";
    EXPECT_TRUE(colorNear(at(frame, 100 - dx, 100 - dy - 1), c.bottomLeft)) << "bottom-left";
    EXPECT_TRUE(colorNear(at(frame, 100 + dx - 1, 100 - dy - 1), c.bottomRight)) << "bottom-right";
    // Nothing outside the box.
    EXPECT_TRUE(colorNear(at(frame, 100, 100 + (quarter ? 22 : 12)), kBlack)) << "above";
    EXPECT_TRUE(colorNear(at(frame, 100 + (quarter ? 12 : 22), 100), kBlack)) << "right";
}

const OrientationCase kOrientationCases[] = {
    {"Plain", false, 0, 1, false, false, kRed, kGreen, kBlue, kWhite},
    {"FlippedX", false, 0, 1, true, false, kGreen, kRed, kWhite, kBlue},
    {"FlippedY", false, 0, 1, false, true, kBlue, kWhite, kRed, kGreen},
    {"NegativeScaleX", false, 0, -1, false, false, kGreen, kRed, kWhite, kBlue},
    {"QuarterTurn", false, 90, 1, false, false, kBlue, kRed, kWhite, kGreen},
    {"HalfTurn", false, 180, 1, false, false, kWhite, kBlue, kGreen, kRed},
    {"TurnedTexels", true, 0, 1, false, false, kRed, kGreen, kBlue, kWhite},
    {"TurnedTexelsFlippedX", true, 0, 1, true, false, kGreen, kRed, kWhite, kBlue},
    {"TurnedTexelsFlippedY", true, 0, 1, false, true, kBlue, kWhite, kRed, kGreen},
    {"TurnedTexelsQuarterTurn", true, 90, 1, false, false, kBlue, kRed, kWhite, kGreen},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpriteOrientationTest,
                         testing::Combine(testing::Values(Backend::Software, Backend::Window,
                                                          Backend::WindowGl),
                                          testing::ValuesIn(kOrientationCases)),
                         [](const testing::TestParamInfo<SpriteOrientationTest::ParamType>& info) {
                             const Backend backend = std::get<0>(info.param);
                             return std::string(backend == Backend::Software ? "Software_"
                                                : backend == Backend::Window ? "Window_"
                                                                             : "WindowGl_") +
                                    std::get<1>(info.param).name;
                         });

using SpritePixelTest = PixelTest;

TEST_P(SpritePixelTest, ColourAndCascadedOpacityTintThePicture) {
    Node* root = Node::create();
    Sprite* tinted = solidSprite(20, 20, kWhite);
    tinted->setPosition(50, 100);
    tinted->setColor(Color3B{200, 100, 50});
    tinted->setOpacity(128);
    root->addChild(tinted);

    // Opacity reaches the picture through a cascading parent as well.
    Node* faded = Node::create();
    faded->setCascadeOpacityEnabled(true);
    faded->setOpacity(128);
    Sprite* child = solidSprite(20, 20, kWhite);
    child->setPosition(150, 100);
    faded->addChild(child);
    root->addChild(faded);

    Image frame = drawFrame(root, kBlack);
    EXPECT_TRUE(colorNear(at(frame, 50, 100), {100, 50, 25, 255}));
    EXPECT_TRUE(colorNear(at(frame, 150, 100), {128, 128, 128, 255}));

    // The next frame shows the new values, not a picture prepared for the old ones.
    tinted->setColor(Color3B{0, 255, 0});
    faded->setOpacity(255);
    frame = drawFrame(root, kBlack);
    EXPECT_TRUE(colorNear(at(frame, 50, 100), {0, 128, 0, 255}));
    EXPECT_TRUE(colorNear(at(frame, 150, 100), kWhite));
}

TEST_P(SpritePixelTest, AdditiveBlendingBrightensWhatIsBelow) {
    Node* root = Node::create();
    root->addChild(ColorLayer::create({100, 100, 100, 255}, kWidth, kHeight));
    Sprite* normal = solidSprite(20, 20, {60, 60, 60, 255});
    normal->setPosition(50, 100);
    Sprite* additive = solidSprite(20, 20, {60, 60, 60, 255});
    additive->setPosition(150, 100);
    additive->setBlendFunc(BlendMode::Additive);
    // Additive light with opacity adds only its share.
    Sprite* halfAdditive = solidSprite(20, 20, {100, 100, 100, 255});
    halfAdditive->setPosition(100, 150);
    halfAdditive->setBlendFunc(BlendMode::Additive);
    halfAdditive->setOpacity(128);
    root->addChild(normal);
    root->addChild(additive);
    root->addChild(halfAdditive);

    const Image frame = drawFrame(root);
    EXPECT_TRUE(colorNear(at(frame, 50, 100), {60, 60, 60, 255}));
    EXPECT_TRUE(colorNear(at(frame, 150, 100), {160, 160, 160, 255}));
    EXPECT_TRUE(colorNear(at(frame, 100, 150), {150, 150, 150, 255}));
}

TEST_P(SpritePixelTest, RotatedSpriteCoversItsTurnedShapeOnly) {
    // A 100 x 10 bar turned 45 degrees clockwise runs from the upper left to the lower right.
    Sprite* bar = solidSprite(100, 10, kWhite);
    bar->setPosition(100, 100);
    bar->setRotation(45);
    const Image frame = drawFrame(bar);
    EXPECT_TRUE(colorNear(at(frame, 100, 100), kWhite));
    EXPECT_TRUE(colorNear(at(frame, 130, 70), kWhite));
    EXPECT_TRUE(colorNear(at(frame, 70, 130), kWhite));
    // The corners of the unturned bar and the other diagonal stay empty.
    EXPECT_TRUE(colorNear(at(frame, 145, 100), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 130, 130), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 70, 70), kBlack));
}

TEST_P(SpritePixelTest, ChildrenDrawByZOrderThenArrivalAroundTheirParent) {
    Sprite* parent = solidSprite(40, 40, kRed);
    parent->setPosition(100, 100);
    Sprite* behind = solidSprite(60, 60, kBlue); // negative z: before the parent
    behind->setPosition(20, 20);
    parent->addChild(behind, -1);
    Sprite* second = solidSprite(10, 10, kMagenta); // same z, later arrival: on top
    second->setPosition(20, 20);
    Sprite* first = solidSprite(10, 10, kYellow);
    first->setPosition(20, 20);
    parent->addChild(first, 2);
    parent->addChild(second, 2);
    Sprite* lower = solidSprite(20, 20, kGreen); // lower z than both, added last
    lower->setPosition(20, 20);
    parent->addChild(lower, 1);

    const Image frame = drawFrame(parent);
    EXPECT_TRUE(colorNear(at(frame, 100, 100), kMagenta));
    EXPECT_TRUE(colorNear(at(frame, 100 + 7, 100), kGreen));
    EXPECT_TRUE(colorNear(at(frame, 100 + 15, 100), kRed));
    EXPECT_TRUE(colorNear(at(frame, 100 + 25, 100), kBlue));
}

TEST_P(SpritePixelTest, TexturelessSpriteWithARectIsAColourBlock) {
    // As separator lines are made: no picture, a texture rectangle, a colour.
    Sprite* line = Sprite::create();
    line->setTextureRect(Rect(0, 0, 100, 1));
    line->setAnchorPoint(Vec2(0, 0));
    line->setPosition(50, 100);
    line->setColor(Color3B{90, 90, 90});
    const Image frame = drawFrame(line);
    EXPECT_TRUE(colorNear(at(frame, 100, 100), {90, 90, 90, 255}));
    EXPECT_TRUE(colorNear(at(frame, 100, 101), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 100, 99), kBlack));
}

INSTANTIATE_TEST_SUITE_P(Backends, SpritePixelTest,
                         testing::Values(Backend::Software, Backend::Window, Backend::WindowGl),
                         backendName);

// Missing pictures never crash and never draw: the sprite is made, says so once, and keeps the
// size it was given.
class SpriteMissingPictureTest : public RenderFixture, public testing::Test {
protected:
    void SetUp() override {
        setUpEngine();
        ASSERT_TRUE(makeRenderer(Backend::Software));
    }
    void TearDown() override { tearDownEngine(); }
};

TEST_F(SpriteMissingPictureTest, MissingFileDamagedFileAndUnknownFrameGivePicturelessSprites) {
    writeFixture("broken.png", "\x89PNG\r\n\x1a\n truncated");
    struct Case {
        const char* what;
        Sprite* (*make)();
    };
    const Case cases[] = {
        {"missing file", [] { return Sprite::create("nowhere.png"); }},
        {"damaged file", [] { return Sprite::create("broken.png"); }},
        {"unknown frame", [] { return Sprite::createWithSpriteFrameName("nothing.png"); }},
    };
    for (const Case& c : cases) {
        log.clear();
        Sprite* sprite = c.make();
        ASSERT_NE(sprite, nullptr) << c.what;
        EXPECT_FALSE(sprite->hasPicture()) << c.what;
        EXPECT_EQ(sprite->getContentSize(), Size()) << c.what;
        EXPECT_EQ(log.size(), 1u) << c.what;
        sprite->setPosition(100, 100);
        sprite->setContentSize(Size(50, 50));
        const Image frame = drawFrame(sprite, kBlack);
        EXPECT_TRUE(colorNear(at(frame, 100, 100), kBlack)) << c.what;
    }

    // A card whose frame is unknown keeps its size and shows nothing. (A name already reported
    // missing is not logged again, so this is another one.)
    Sprite* card = solidSprite(20, 30, kWhite);
    log.clear();
    card->setSpriteFrame("no card.png");
    EXPECT_FALSE(card->hasPicture());
    EXPECT_EQ(card->getContentSize(), Size(20, 30));
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
} // namespace render_test
