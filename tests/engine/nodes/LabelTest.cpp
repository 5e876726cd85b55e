/*
 * Checks the text label from the font's measurements up to the pixels. Sizes and wrapping are read
 * from labels with no renderer present; the drawing tests first ask for a software renderer, draw
 * a frame and reduce it to the box around the pixels that pass a colour test. Plain colours, such
 * as green text over a red shadow, let one frame be split into its parts. The last tests put a
 * label into a running scene, where a new text must mark the frame as changed and look just like a
 * label created with that text.
 */
#include "engine/nodes/Label.h"

#include "engine/app/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/render/FontBackend.h"
#include "engine/render/FontCache.h"
#include "engine/render/FontFace.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "tests/engine/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace engine;
using render_test::RenderFixture;

constexpr const char* kRounded = "rounded-x-mplus-2p-regular.ttf";
constexpr const char* kChinese = "NotoSansCJKsc-DemiLight.otf";
constexpr const char* kDisplay = "JosefinSans-SemiBold.ttf";

// Each test starts with the engine set up and the SDL font backend installed, but no renderer: a
// test that draws has to call makeRenderer first.
class LabelTest : public RenderFixture, public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngine();
        FontBackend::install(sdl::SdlFontBackend::create());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // font backend.
        ASSERT_NE(FontBackend::get(), nullptr);
    }
    void TearDown() override { tearDownEngine(); }

    // The box, in scene units, of the pixels that pass `ink`; empty when none does.
    static Rect inkBox(const Image& image, const std::function<bool(Color4B)>& ink) {
        // With the minima at the far edges and the maxima at -1, the first passing pixel sets all
        // four. A maxX still at -1 after the loops means that no pixel passed.
        int minX = image.width, minY = image.height, maxX = -1, maxY = -1;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (ink(at(image, x, y))) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        }
        if (maxX < 0) {
            return Rect();
        }
        // Both end pixels belong to the box: ink in columns 3 to 7 is 7 - 3 + 1 = 5 wide.
        return Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
    }
    // Passes white glyphs and rejects pure red, green and blue. Dim pixels at smoothed edges fail
    // too, so the box can be slightly tighter than the glyphs.
    static bool bright(Color4B c) { return c.r > 160 && c.g > 160 && c.b > 160; }
};

// Each round creates four labels but needs two open fonts, sizes 31 and 62 of one file. Over the
// three files that makes the 3 x 2 = 6 fonts counted at the end.
TEST_F(LabelTest, SizeFollowsTheFontsMetricsWithNoRenderer) {
    for (const char* font : {kRounded, kChinese, kDisplay}) {
        SCOPED_TRACE(font);
        Label* shortText = Label::createWithTTF("0:00", font, 31);
        Label* longText = Label::createWithTTF("10:00", font, 31);
        Label* twoLines = Label::createWithTTF("0:00\n10:00", font, 31);
        Label* bigger = Label::createWithTTF("0:00", font, 62);
        ASSERT_TRUE(shortText->hasFont());
        const float line = shortText->getLineHeight();
        // Loose bounds that hold for different font files: at size 31 the line height must lie
        // between 24.8 and 62.
        EXPECT_GT(line, 31 * 0.8);
        EXPECT_LT(line, 31 * 2);

        EXPECT_GT(shortText->getContentSize().width, 31);
        EXPECT_EQ(shortText->getContentSize().height, line);
        EXPECT_GT(longText->getContentSize().width, shortText->getContentSize().width);
        // The longest line sets the width, so putting "0:00" above "10:00" changes the height
        // alone.
        EXPECT_EQ(twoLines->getContentSize().width, longText->getContentSize().width);
        EXPECT_EQ(twoLines->getContentSize().height, 2 * line);
        // Hinting rounds each glyph's advance, so twice the size is only about twice as wide.
        EXPECT_NEAR(bigger->getContentSize().width, 2 * shortText->getContentSize().width,
                    0.1 * shortText->getContentSize().width);
        EXPECT_NEAR(bigger->getLineHeight(), 2 * line, 2);

        // The size follows the text, and an empty text has none.
        shortText->setString("10:00");
        EXPECT_EQ(shortText->getContentSize(), longText->getContentSize());
        shortText->setString("");
        EXPECT_EQ(shortText->getContentSize(), Size(0, 0));
    }
    // One open font per file and size, shared by every label.
    EXPECT_EQ(FontCache::getInstance()->getFontCount(), 6u);
}

TEST_F(LabelTest, WrapsWithinTheDimensionsWidthAndGrowsInHeight) {
    const std::string text = "Start a new game? The game in progress counts as played.";
    Label* natural = Label::createWithTTF(text, kRounded, 31);
    // A height of 0 leaves the height to the text, while 250 is the limit at which lines wrap.
    Label* wrapped = Label::createWithTTF(text, kRounded, 31, Size(250, 0));
    ASSERT_EQ(natural->getStringNumLines(), 1);
    EXPECT_GT(natural->getContentSize().width, 250);

    EXPECT_GE(wrapped->getStringNumLines(), 3);
    // The content width is the one that was asked for, even when each wrapped line is shorter.
    EXPECT_EQ(wrapped->getContentSize().width, 250);
    EXPECT_EQ(wrapped->getContentSize().height,
              wrapped->getStringNumLines() * wrapped->getLineHeight());
    for (const TextLayout::Line& line : wrapped->getLines()) {
        EXPECT_LE(line.width, 250) << line.text;
        // The space at a break must not open the next line. Calling front() needs a line with text
        // in it, so wrapping may not produce an empty one here.
        EXPECT_NE(line.text.front(), ' ');
    }

    // A fixed height replaces the text's; a width only wraps.
    wrapped->setDimensions(250, 40);
    // Three or more lines at size 31 need well over 40, so this shows that the fixed height wins
    // over the text's own.
    EXPECT_EQ(wrapped->getContentSize(), Size(250, 40));
    // Zero in both fields lifts the limits, and the label returns to the size of the unwrapped
    // text.
    wrapped->setDimensions(0, 0);
    EXPECT_EQ(wrapped->getContentSize(), natural->getContentSize());
}

TEST_F(LabelTest, ChineseAndJapaneseWrapBetweenCharacters) {
    // Neither text has a space to break at.
    for (const char* text : {"新的游戏开始了吗当前游戏将计为已玩", "新しいゲームを始めますか"}) {
        SCOPED_TRACE(text);
        // If a full-width character is about as wide as the font size of 31, three fit into 120,
        // so the 12 characters of the shorter text need about four lines.
        Label* label = Label::createWithTTF(text, kChinese, 31, Size(120, 0));
        ASSERT_TRUE(label->hasFont());
        EXPECT_GE(label->getStringNumLines(), 3);
        std::string joined;
        for (const TextLayout::Line& line : label->getLines()) {
            EXPECT_LE(line.width, 120) << line.text;
            joined += line.text;
        }
        EXPECT_EQ(joined, text); // nothing lost or added at the breaks
    }
}

TEST_F(LabelTest, CoverageIsTheAlphaOfTheDrawnLineAndItsWidthTheMeasureInEveryLanguage) {
    // Labels compose the coverage alone; it must be the drawn line's alpha, byte for byte, and a
    // label of one line takes its width from the drawing.
    const char* texts[] = {
        "0:00", "12:59", "10:00:07", "Ça où ü é ñ", "設定 ゲームの統計", "统计 设置 游戏", "1"};
    // Each font is tried with each text, including scripts it may have no glyphs for: the question
    // is whether the ways of drawing agree, not whether the text is readable.
    for (const char* font : {kRounded, kChinese, kDisplay}) {
        FontFace* face = FontCache::getInstance()->getFont(font, 31);
        ASSERT_NE(face, nullptr) << font;
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(font) + " " + text);
            const FontFace::Coverage fast = face->rasterizeCoverage(text);
            const FontFace::Coverage reference = FontFace::coverageOf(face->rasterize(text));
            // Two empty results would pass the comparisons below, so an empty reference ends the
            // test here.
            ASSERT_FALSE(reference.empty());
            EXPECT_EQ(fast.width, reference.width);
            EXPECT_EQ(fast.height, reference.height);
            // Compared inside EXPECT_TRUE, so a mismatch does not print the byte arrays.
            EXPECT_TRUE(fast.values == reference.values);
            // No text measures -1, so an advance that was left unwritten cannot pass for the right
            // one.
            int advance = -1;
            const FontFace::Coverage measured = face->rasterizeMeasured(text, advance);
            EXPECT_EQ(advance, face->measure(text));
            EXPECT_EQ(measured.width, reference.width);
            EXPECT_TRUE(measured.values == reference.values);
        }
        EXPECT_TRUE(face->rasterizeCoverage("").empty());
    }
}

TEST_F(LabelTest, CollectionOpensItsFirstFace) {
    const std::filesystem::path collection =
        "/usr/share/fonts/opentype/noto/NotoSansCJK-DemiLight.ttc";
    // The collection belongs to the system and not to the tests, so its absence skips the test
    // instead of failing it.
    if (!std::filesystem::exists(collection)) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    // The label is given a bare file name, which has to be found through the search paths.
    FileUtils::getInstance()->addSearchPath(collection.parent_path().string());
    Label* label = Label::createWithTTF("游戏", collection.filename().string(), 31);
    EXPECT_TRUE(label->hasFont());
    EXPECT_GT(label->getContentSize().width, 31);
}

// Covers a name without a file and a file without a font in it. Both still give a label, but one
// of size 0 x 0, and neither the wrapping width of 300 nor a later text changes that.
TEST_F(LabelTest, UnusableFontIsReportedOnceAndGivesAnEmptyLabel) {
    writeFixture("broken.ttf", "not a font");
    for (const char* font : {"no-such-font.ttf", "broken.ttf"}) {
        SCOPED_TRACE(font);
        // Cleared for each font, because each may log one line in all, although two labels ask for
        // it at the same size.
        log.clear();
        Label* first = Label::createWithTTF("Congratulation!", font, 83, Size(300, 0));
        Label* second = Label::createWithTTF("0:00", font, 83);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(first->hasFont());
        EXPECT_EQ(first->getContentSize(), Size(0, 0));
        second->setString("1:00");
        EXPECT_EQ(second->getContentSize(), Size(0, 0));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log.texts()[0].find(font), std::string::npos) << log.all();
    }

    ASSERT_TRUE(makeRenderer(render_test::Backend::Software));
    Label* label = Label::createWithTTF("X", "no-such-font.ttf", 83);
    label->setPosition(100, 100);
    // Any pixel that is not black counts as ink here, so the whole frame has to stay background.
    EXPECT_TRUE(inkBox(drawFrame(label), [](Color4B c) { return c.r || c.g || c.b; }).size ==
                Size());
}

TEST_F(LabelTest, AlignmentPlacesTheLineInsideTheDimensions) {
    ASSERT_TRUE(makeRenderer(render_test::Backend::Software));
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP},
        {TextHAlignment::CENTER, TextVAlignment::CENTER},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM},
        {TextHAlignment::RIGHT, TextVAlignment::TOP},
    };
    const Size box(200, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.h) << "/" << int(c.v));
        Label* label = Label::createWithTTF("mm", kRounded, 24, box, c.h, c.v);
        // Puts the box's lower-left corner on the scene's origin, so the expected edges below need
        // no offset.
        label->setAnchorPoint(Vec2(0, 0));
        const float width = static_cast<float>(label->getLines().at(0).width);
        const float line = label->getLineHeight();
        const float left = c.h == TextHAlignment::LEFT    ? 0
                           : c.h == TextHAlignment::RIGHT ? box.width - width
                                                          : (box.width - width) / 2;
        // This is the upper edge of the line, with y going up. For a line height of 30 in the box
        // of 160, TOP gives 160, BOTTOM gives 30 and CENTER gives (160 + 30) / 2 = 95: the line
        // then covers 65 to 95, with 65 free above and below.
        const float top = c.v == TextVAlignment::TOP      ? box.height
                          : c.v == TextVAlignment::BOTTOM ? line
                                                          : (box.height + line) / 2;
        const Rect ink = inkBox(drawFrame(label), bright);
        // Guards the checks below, which an ink box that is nearly empty could meet by chance.
        ASSERT_GT(ink.size.width, width / 2);
        // The glyphs lie in their line's box, which moves with the alignment.
        EXPECT_GE(ink.getMinX(), left - 1);
        EXPECT_LE(ink.getMaxX(), left + width + 1);
        EXPECT_LE(ink.getMaxX() - ink.getMinX(), width + 1);
        EXPECT_GE(ink.getMinY(), top - line - 1);
        EXPECT_LE(ink.getMaxY(), top + 1);
    }
}

TEST_F(LabelTest, ShadowFallsAtItsOffsetAndFadesWithTheLabel) {
    ASSERT_TRUE(makeRenderer(render_test::Backend::Software));
    Label* label = Label::createWithTTF("H", kDisplay, 83);
    label->setTextColor(Color4B(0, 255, 0, 255));
    // Scene y goes up, so an offset of (6, -6) moves the shadow to the right and down.
    label->enableShadow(Color4B(255, 0, 0, 255), Size(6, -6), 0);
    label->setPosition(100, 100);
    const Image frame = drawFrame(label);
    // The two colour tests exclude each other: text pixels are strong in green and weak in red,
    // shadow pixels the reverse. Blended edge pixels may pass neither, hence the tolerance of 1
    // below.
    const Rect text = inkBox(frame, [](Color4B c) { return c.g > 200 && c.r < 60; });
    const Rect shadow = inkBox(frame, [](Color4B c) { return c.r > 200 && c.g < 60; });
    ASSERT_GT(text.size.width, 10);
    ASSERT_GT(shadow.size.width, 0);
    // Under the glyphs where they overlap, so only its right and lower edges show.
    EXPECT_NEAR(shadow.getMaxX(), text.getMaxX() + 6, 1);
    EXPECT_NEAR(shadow.getMinY(), text.getMinY() - 6, 1);

    // The win label starts transparent and fades in: a transparent label shows nothing at all.
    label->setOpacity(0);
    EXPECT_EQ(inkBox(drawFrame(label), [](Color4B c) { return c.r || c.g || c.b; }).size, Size());
}

TEST_F(LabelTest, GlowSurroundsTheGlyphs) {
    ASSERT_TRUE(makeRenderer(render_test::Backend::Software));
    // Asks for some blue and little red, which leaves out both the white glyphs and the black
    // background.
    const auto blueish = [](Color4B c) { return c.b > 40 && c.r < 40; };
    Label* label = Label::createWithTTF("I", kDisplay, 83);
    label->setPosition(100, 100);
    label->setTextColor(Color4B(255, 255, 255, 255));
    const Rect plain = inkBox(drawFrame(label), bright);
    // Nothing may pass as glow before it is switched on; otherwise the box found later would prove
    // nothing.
    EXPECT_EQ(inkBox(drawFrame(label), blueish).size, Size());

    label->enableGlow(Color4B(0, 0, 255, 255));
    const Image frame = drawFrame(label);
    const Rect glow = inkBox(frame, blueish);
    EXPECT_LT(glow.getMinX(), plain.getMinX());
    EXPECT_GT(glow.getMaxX(), plain.getMaxX());
    EXPECT_EQ(inkBox(frame, bright), plain); // the glyphs stay on top
}

TEST_F(LabelTest, NewTextIsDrawnAndMarksTheFrameChanged) {
    ASSERT_TRUE(makeRenderer(render_test::Backend::Software));
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF("1", kRounded, 31);
    label->setPosition(100, 100);
    scene->addChild(label);
    Director::getInstance()->runWithScene(scene);
    // Runs one frame first, so the changes below reach a label that is already on stage.
    Director::getInstance()->mainLoop(1.0f / 60);
    const float narrow = inkBox(drawFrame(scene), bright).size.width;

    std::uint64_t serial = Node::getChangeSerial();
    // Setting the text that the label already has must not move the serial, or an unchanged
    // picture would count as changed.
    label->setString("1");
    EXPECT_EQ(Node::getChangeSerial(), serial);
    label->setString("1111");
    EXPECT_GT(Node::getChangeSerial(), serial);
    // Four digits against one: the factor of 2 leaves ample room for rounding and for the gaps
    // around the glyphs.
    EXPECT_GT(inkBox(drawFrame(scene), bright).size.width, 2 * narrow);

    serial = Node::getChangeSerial();
    label->setTextColor(Color4B(255, 0, 0, 255));
    EXPECT_GT(Node::getChangeSerial(), serial);
    // Pure red fails the bright test, so an empty box means that no pixel of the old white text is
    // left.
    EXPECT_EQ(inkBox(drawFrame(scene), bright).size, Size());
}

TEST_F(LabelTest, AShownLabelsNewTextIsSizedAndDrawnAsALabelMadeWithIt) {
    // A label on stage shapes a new line once for its size and picture; off stage it measures
    // first. Both must come out the same, whatever the text.
    ASSERT_TRUE(makeRenderer(render_test::Backend::Software));
    // Mixes ordinary texts with awkward ones: a carriage return at the end or alone, a byte that
    // is not valid UTF-8, and no text at all. That byte and the "1" after it are separate literals
    // because a hex escape takes in every hex digit that follows it.
    const char* texts[] = {"0:00",
                           "12:59",
                           "Ça où ü",
                           "设置 游戏",
                           "a\r",
                           "\xff"
                           "1",
                           "\r",
                           ""};
    for (const char* font : {kRounded, kChinese}) {
        Scene* scene = Scene::create();
        Label* shown = Label::createWithTTF("1", font, 31);
        shown->setAnchorPoint(Vec2(0, 0));
        shown->setPosition(20, 100);
        scene->addChild(shown);
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(1.0f / 60);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(font) + " '" + text + "'");
            // The label is on stage and visible here, so the new text takes the way of a shown
            // label.
            shown->setString(text);
            const Image drawnShown = drawFrame(scene);
            const Size shownSize = shown->getContentSize();
            // Hidden, so that the second label is alone in the next frame, at the same position.
            shown->setVisible(false);

            Label* made = Label::createWithTTF(text, font, 31);
            made->setAnchorPoint(Vec2(0, 0));
            made->setPosition(20, 100);
            // Compared before the new label joins the scene, so its size comes from measuring off
            // stage.
            EXPECT_EQ(shownSize, made->getContentSize());
            scene->addChild(made);
            EXPECT_TRUE(drawFrame(scene).pixels == drawnShown.pixels);
            scene->removeChild(made);
            // Puts the scene back as it was, so the next text again reaches a visible label that
            // is alone on stage.
            shown->setVisible(true);
        }
    }
}

} // namespace
