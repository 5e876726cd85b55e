/*
 * Checks how sprite sheet atlases load: plist text and PNG sheets are built in code, written as
 * fixture files, loaded through the shared SpriteFrameCache, then judged through frames, sprites,
 * drawn pixels and the log. The same sheet exists at full size and at half size under "sd", and
 * the parameterised tests expect equal content-unit sizes from both. Files and search order are in
 * place before addSpriteFramesWithFile, because that call picks the set to read. Bad input is
 * judged by the return value, the frame count and the number of log lines together.
 */
#include "engine/render/SpriteFrameCache.h"

#include "RenderFixture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace render_test {
namespace {

// Wraps ready-made frame entries in a complete plist. The default format gives the exact text
// "<integer>2</integer>", which the damaged atlas test searches for and replaces, so the two have
// to change together.
std::string plist(const std::string& frames, int format = 2,
                  const std::string& texture = "sheet.png") {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>)" +
           frames +
           R"(</dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>)" +
           std::to_string(format) + R"(</integer>
        <key>size</key><string>{64,64}</string>
        <key>textureFileName</key><string>)" +
           texture + R"(</string>
    </dict>
</dict>
</plist>
)";
}

// Builds one entry for the frames dict. For a rotated frame, rect holds the sheet position with
// the size as shown, not as stored: "{{20,0},{20,10}}" with rotated set covers 10 x 20 texels on
// the sheet. The same rect also serves as sourceColorRect.
std::string frame(const std::string& name, const std::string& rect, bool rotated = false,
                  const std::string& offset = "{0,0}", const std::string& sourceSize = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "<key>sourceColorRect</key><string>" + rect +
           "</string><key>sourceSize</key><string>" + sourceSize + "</string></dict>";
}

// A sheet of three frames:
//  "plain.png"   20 x 10 at (0, 0), red;
//  "turned.png"  20 x 10 stored turned clockwise at (20, 0) (10 x 20 on the sheet): left half
//                red, right half green when shown;
//  "trimmed.png" 10 x 10 of blue at (40, 0), trimmed out of 30 x 20, its centre (3, -2) off.
const std::string kFrames = frame("plain.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}") +
                            frame("turned.png", "{{20,0},{20,10}}", true, "{0,0}", "{20,10}") +
                            frame("trimmed.png", "{{40,0},{10,10}}", false, "{3,-2}", "{30,20}");

// Image rows count down from the top here, while drawn frames are probed with y going up. The
// rectangles must match kFrames, or the colour probes read the wrong picture.
Image sheet() {
    Image image(64, 64);
    image.fillRect(0, 0, 20, 10, kRed);
    // Shown left half red: stored turned clockwise the picture's left is the sheet's top.
    image.fillRect(20, 0, 10, 10, kRed);
    // The right half as shown is the lower half as stored, so green fills rows 10 to 19 below the
    // red.
    image.fillRect(20, 10, 10, 10, kGreen);
    image.fillRect(40, 0, 10, 10, kBlue);
    return image;
}

// The same three pictures at half the size, with their rectangles in the half sheet's texels.
const std::string kHalfFrames =
    frame("plain.png", "{{0,0},{10,5}}", false, "{0,0}", "{10,5}") +
    frame("turned.png", "{{10,0},{10,5}}", true, "{0,0}", "{10,5}") +
    frame("trimmed.png", "{{20,0},{5,5}}", false, "{1.5,-1}", "{15,10}");

// Halves every coordinate of sheet(), so each picture sits where kHalfFrames says: the blue one
// moves from (40, 0) at 10 x 10 to (20, 0) at 5 x 5.
Image halfSheet() {
    Image image(32, 32);
    image.fillRect(0, 0, 10, 5, kRed);
    image.fillRect(10, 0, 5, 5, kRed);
    image.fillRect(10, 5, 5, 5, kGreen);
    image.fillRect(20, 0, 5, 5, kBlue);
    return image;
}

class SpriteFrameCacheTest : public RenderFixture, public testing::Test {
protected:
    void SetUp() override { setUpEngine(); }
    void TearDown() override { tearDownEngine(); }

    // Asks for the instance at each call, so no pointer is kept across the engine's set-up and
    // tear-down.
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
};

// No makeRenderer call is made here, so the frame data and the decoded sheet have to be available
// without a backend.
TEST_F(SpriteFrameCacheTest, ReadsRectsRotationTrimAndOriginalSizeWithNoRenderer) {
    writePng("sheet.png", sheet());
    writeFixture("atlas.plist", plist(kFrames));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(cache()->getSpriteFrameCount(), 3u);

    SpriteFrame* turned = cache()->getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // getRect keeps the size as shown, 20 x 10, while getSourceRect swaps the sides to the 10 x 20
    // area the texels really occupy.
    EXPECT_EQ(turned->getRect(), Rect(20, 0, 20, 10));
    EXPECT_EQ(turned->getSourceRect(), Rect(20, 0, 10, 20));
    ASSERT_NE(turned->getTexture(), nullptr);
    EXPECT_EQ(turned->getTexture()->getPixelsWide(), 64); // decoded, never uploaded
    EXPECT_EQ(turned->getTexture()->getBackendOwner(), nullptr);

    SpriteFrame* trimmed = cache()->getSpriteFrameByName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->getOffset(), Vec2(3, -2));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(30, 20));
    // A sprite takes the untrimmed size, not the 10 x 10 that was kept, so trimming does not
    // change layout.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("trimmed.png")->getContentSize(), Size(30, 20));

    // Loading the same atlas again adds nothing and reads nothing.
    EXPECT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    EXPECT_EQ(cache()->getSpriteFrameCount(), 3u);
}

// Drawn from the full set, or from the half-size set in "sd" (half the texels, a content scale
// of 0.5): the same sizes, the same places, the same colours.
class SpriteFrameSetTest : public SpriteFrameCacheTest, public testing::WithParamInterface<bool> {
protected:
    // The base set-up comes first because the later steps use the engine's singletons. A failed
    // load here is fatal, so the test body does not run on an empty cache.
    void SetUp() override {
        SpriteFrameCacheTest::SetUp();
        writePng("sheet.png", sheet());
        writeFixture("atlas.plist", plist(kFrames));
        // The full set stays on disk beside the half set under the same file names. A lookup that
        // ignored the search order would therefore still load, but show a 64 texel sheet instead
        // of 32.
        if (GetParam()) {
            std::filesystem::create_directories(fixtureDir / "sd");
            writePng("sd/sheet.png", halfSheet());
            writeFixture("sd/atlas.plist", plist(kHalfFrames));
            FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
            Director::getInstance()->setContentScaleFactor(0.5f);
        }
        ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    }
};

TEST_P(SpriteFrameSetTest, FramesKeepTheFullSetsSizesInContentUnits) {
    // Texels per content unit: values in pixels are multiplied by it, values in content units stay
    // the same for both sets.
    const float texels = GetParam() ? 0.5f : 1.0f;
    SpriteFrame* trimmed = cache()->getSpriteFrameByName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    ASSERT_NE(trimmed->getTexture(), nullptr);
    EXPECT_EQ(trimmed->getTexture()->getPixelsWide(), static_cast<int>(64 * texels));
    EXPECT_EQ(trimmed->getTexture()->getContentSize(), Size(64, 64));
    EXPECT_FLOAT_EQ(trimmed->getContentScale(), texels);
    // For the half set this is (20, 0, 5, 5), just as its plist states. Dividing by 0.5 gives the
    // (40, 0, 10, 10) expected from getRect, and the offset {1.5,-1} becomes (3, -2) in the same
    // way.
    EXPECT_EQ(trimmed->getRectInPixels(), Rect(40 * texels, 0, 10 * texels, 10 * texels));
    EXPECT_EQ(trimmed->getRect(), Rect(40, 0, 10, 10));
    EXPECT_EQ(trimmed->getOffset(), Vec2(3, -2));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(30, 20));
    SpriteFrame* turned = cache()->getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->getRect(), Rect(20, 0, 20, 10));
    // The source rect is in texels and has its sides swapped: (10, 0, 5, 10) for the half set.
    EXPECT_EQ(turned->getSourceRect(), Rect(20 * texels, 0, 10 * texels, 20 * texels));

    EXPECT_EQ(Sprite::createWithSpriteFrameName("trimmed.png")->getContentSize(), Size(30, 20));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("plain.png")->getContentSize(), Size(20, 10));
    EXPECT_TRUE(log.empty());
}

TEST_P(SpriteFrameSetTest, FramesDrawUprightWithTheirTrim) {
    ASSERT_TRUE(makeRenderer(Backend::Software));

    Node* root = Node::create();
    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    turned->setPosition(50, 100); // x 40..60, y 95..105
    root->addChild(turned);
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    // The 30 x 20 content box is centred on the position. The picture's centre is moved by the
    // trim offset to (103, 98), and 5 units to each side of that give its edges.
    trimmed->setPosition(100, 100); // content x 85..115, y 90..110; picture x 98..108, y 93..103
    root->addChild(trimmed);
    // The same frame rotated by the node goes through the triangle path.
    Sprite* turnedAgain = Sprite::createWithSpriteFrameName("turned.png");
    turnedAgain->setPosition(150, 100);
    turnedAgain->setRotation(180);
    root->addChild(turnedAgain);

    const Image frame = drawFrame(root);
    EXPECT_TRUE(colorNear(at(frame, 45, 100), kRed));
    EXPECT_TRUE(colorNear(at(frame, 55, 100), kGreen));
    // Just above the upright picture's top edge at 105. Drawn as stored, 10 x 20, it would reach
    // from y 90 to 110 and colour this point.
    EXPECT_TRUE(colorNear(at(frame, 50, 106), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 103, 98), kBlue));
    // This point and (103, 104) lie inside the content box but outside the picture. With the
    // offset ignored the picture would span 95 to 105 both ways and cover both.
    EXPECT_TRUE(colorNear(at(frame, 96, 98), kBlack));
    EXPECT_TRUE(colorNear(at(frame, 103, 104), kBlack));
    // The half turn swaps the sides, so green is now on the left.
    EXPECT_TRUE(colorNear(at(frame, 145, 100), kGreen));
    EXPECT_TRUE(colorNear(at(frame, 155, 100), kRed));
}

INSTANTIATE_TEST_SUITE_P(Sets, SpriteFrameSetTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "HalfSize" : "FullSize";
                         });

// With no plist in the chosen set's folder the full set's atlas loads as it is, one texel a
// unit, whatever the content scale factor.
TEST_F(SpriteFrameCacheTest, AnAtlasOutsideTheChosenSetKeepsOneTexelAUnit) {
    // Both files go in the fixture folder itself and no "sd" folder is made, so the lookup falls
    // back to the full set.
    writePng("sheet.png", sheet());
    writeFixture("atlas.plist", plist(kFrames));
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
    Director::getInstance()->setContentScaleFactor(0.5f);
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    SpriteFrame* plain = cache()->getSpriteFrameByName("plain.png");
    ASSERT_NE(plain, nullptr);
    // The scale follows the set the file was found in, not the global factor. Applying 0.5 here
    // would turn the 20 x 10 frame into 40 x 20.
    EXPECT_FLOAT_EQ(plain->getContentScale(), 1.0f);
    EXPECT_EQ(plain->getRect(), Rect(0, 0, 20, 10));
    // A picture loaded directly follows the same rule: 64 units, not 128.
    EXPECT_EQ(Sprite::create("sheet.png")->getContentSize(), Size(64, 64));
}

// A half-size atlas whose sheet cannot be decoded still gives the full set's sizes.
TEST_F(SpriteFrameCacheTest, HalfSizeFramesWithoutTheirPictureKeepTheFullSetsSizes) {
    // Only the half-size plist is written, with no sheet in either place. The scale must then come
    // from where the plist was found: {15,10} divided by 0.5 gives 30 x 20.
    std::filesystem::create_directories(fixtureDir / "sd");
    writeFixture("sd/atlas.plist", plist(kHalfFrames));
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
    Director::getInstance()->setContentScaleFactor(0.5f);
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    EXPECT_FALSE(sprite->hasPicture());
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
}

TEST_F(SpriteFrameCacheTest, SizesComeFromTheDataWhenThePictureCannotBeDecoded) {
    writePng("sheet.png", sheet());
    writeFixture("atlas.plist", plist(kFrames));
    // Takes the decoder away once the sheet is written, so the file is there and it is the
    // decoding that fails. The load still succeeds, as the plist holds the sizes.
    ImageCodec::install(nullptr);
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    EXPECT_EQ(log.size(), 1u); // the picture, once
    EXPECT_EQ(cache()->getSpriteFrameCount(), 3u);
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
    EXPECT_FALSE(sprite->hasPicture());
}

TEST_F(SpriteFrameCacheTest, DamagedAtlasAddsNoFramesAndLogsOneLine) {
    writePng("sheet.png", sheet());
    const std::string good = plist(kFrames);
    // Well-formed nesting, 500 levels deep: what is refused is the depth, not a syntax error.
    std::string deep = "<plist>";
    for (int i = 0; i < 500; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 500; ++i) {
        deep += "</array>";
    }
    deep += "</plist>";
    // Returns a copy of the good atlas with another format element. replace gives a reference to
    // the local text, but the lambda's deduced return type is a plain string, so nothing dangles.
    // If the element were not found, replace would throw out_of_range.
    const auto withFormat = [&good](const std::string& element) {
        std::string text = good;
        const std::string format = "<integer>2</integer>";
        return text.replace(text.find(format), format.size(), element);
    };
    // The truncated text is cut after the complete "plain.png" entry, so a count of 0 shows that
    // entries before the damage are not kept. The values 1e30 and nan have no defined conversion
    // to int in C++, and are refused with one line like an unknown format.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not a plist", "<html><body>frames</body></html>"},
        {"frames not a dict", "<plist><dict><key>frames</key><string>x</string><key>metadata"
                              "</key><dict><key>format</key><integer>2</integer></dict></dict>"
                              "</plist>"},
        {"unknown format", plist(kFrames, 3)},
        {"format beyond int", withFormat("<real>1e30</real>")},
        {"format text beyond int", withFormat("<string>-4294967297</string>")},
        {"format not a number", withFormat("<real>nan</real>")},
        {"key without a value", "<plist><dict><key>frames</key></dict></plist>"},
        {"nested beyond any atlas", deep},
    };
    for (const auto& c : cases) {
        log.clear();
        // The index comes from the element's address, so c has to stay a reference into the array.
        // A new name for each case, such as "damaged_0.plist", keeps one result from standing in
        // for the next.
        const std::string name = std::string("damaged_") + std::to_string(&c - cases) + ".plist";
        writeFixture(name, c.text);
        EXPECT_FALSE(cache()->addSpriteFramesWithFile(name)) << c.what;
        EXPECT_EQ(cache()->getSpriteFrameCount(), 0u) << c.what;
        EXPECT_EQ(log.size(), 1u) << c.what;
    }
    log.clear();
    EXPECT_FALSE(cache()->addSpriteFramesWithFile("missing.plist"));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SpriteFrameCacheTest, DamagedEntriesAreSkippedAndTheRestLoads) {
    writePng("sheet.png", sheet());
    // One entry is good and four are bad: a size with one number, a negative width, a right edge
    // at 60 + 20 = 80 on a 64 texel sheet, and a turned frame. The last would fit as shown, ending
    // at 50 + 10 = 60, but stored turned it is 20 high and ends at 70.
    writeFixture("atlas.plist",
                 plist(frame("good.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}") +
                       frame("garbled.png", "{{0,0},{20}}") +
                       frame("negative.png", "{{0,0},{-5,10}}") +
                       frame("off the sheet.png", "{{60,60},{20,10}}") +
                       frame("turned off the sheet.png", "{{0,50},{20,10}}", true)));
    EXPECT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    EXPECT_EQ(cache()->getSpriteFrameCount(), 1u);
    // The four skipped entries share one line.
    EXPECT_EQ(log.size(), 1u);

    log.clear();
    // A skipped entry is simply an unknown name to later lookups: null, with a line of its own.
    EXPECT_EQ(cache()->getSpriteFrameByName("garbled.png"), nullptr);
    EXPECT_EQ(log.size(), 1u);
}

// A table asks for the same picture for many cards and layouts; one missing picture is one line,
// each missing name its own.
TEST_F(SpriteFrameCacheTest, EachMissingFrameNameIsLoggedOnce) {
    writePng("sheet.png", sheet());
    writeFixture("atlas.plist", plist(kFrames));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    log.clear();
    for (int i = 0; i < 118; ++i) {
        EXPECT_EQ(cache()->getSpriteFrameByName("card_back.png"), nullptr);
        EXPECT_EQ(cache()->getSpriteFrameByName(i % 2 ? "s1.png" : "h13.png"), nullptr);
        EXPECT_NE(cache()->getSpriteFrameByName("plain.png"), nullptr);
    }
    // 236 failed lookups over three names give three lines, and the successful ones add none.
    EXPECT_EQ(log.size(), 3u);
    // The quotes are part of the text searched for, so the whole name has to match.
    for (const char* name : {"\"card_back.png\"", "\"s1.png\"", "\"h13.png\""}) {
        EXPECT_EQ(log.count(name), 1) << name;
    }
}

// The generated card atlas, full and half size: every card 200 x 300 in content units, from
// 200 x 300 or 100 x 150 texels.
class CardAtlasTest : public SpriteFrameCacheTest, public testing::WithParamInterface<bool> {};

TEST_P(CardAtlasTest, HoldsEveryCardPictureAtCardSize) {
    // These files are not written by the fixture, so the test is skipped where they are absent.
    // The path names "sd" outright because no search order is set yet, and this one check stands
    // for both sets.
    if (!FileUtils::getInstance()->isFileExist("sd/cards-compressor.plist")) {
        GTEST_SKIP() << "cards-compressor.plist not generated";
    }
    const float texels = GetParam() ? 0.5f : 1.0f;
    if (GetParam()) {
        FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
        Director::getInstance()->setContentScaleFactor(texels);
    }
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("cards-compressor.plist"));
    // 52 faces, 4 backs, the blank frame and the foundation marker.
    std::vector<std::string> names = {"dummy.png", "homecell.png"};
    for (char suit : {'d', 'c', 'h', 's'}) {
        for (int value = 1; value <= 13; ++value) {
            // to_string gives a std::string, so adding it to the char joins text instead of adding
            // numbers: 'h' and 12 give "h12.png".
            names.push_back(suit + std::to_string(value) + ".png");
        }
    }
    for (int back = 1; back <= 4; ++back) {
        names.push_back("ura" + std::to_string(back) + ".png");
    }
    // 2 + 4 * 13 + 4 = 58 names. Equal counts, with each name found below, mean the atlas holds no
    // extra frames.
    EXPECT_EQ(cache()->getSpriteFrameCount(), names.size());
    for (const std::string& name : names) {
        SpriteFrame* f = cache()->getSpriteFrameByName(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->getOriginalSize(), Size(200, 300)) << name;
        EXPECT_EQ(f->getRectInPixels().size, Size(200 * texels, 300 * texels)) << name;
        ASSERT_NE(f->getTexture(), nullptr) << name;
        EXPECT_FLOAT_EQ(f->getTexture()->getContentScale(), texels) << name;
    }
    EXPECT_EQ(Sprite::createWithSpriteFrameName("h12.png")->getContentSize(), Size(200, 300));
    EXPECT_TRUE(log.empty());
}

// Parameters belong to one fixture, so this suite needs its own instantiation for its test to run
// with both sets.
INSTANTIATE_TEST_SUITE_P(Sets, CardAtlasTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "HalfSize" : "FullSize";
                         });

} // namespace
} // namespace render_test
