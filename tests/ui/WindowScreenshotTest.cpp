// Popups and the result board drawn headless in each language: every text shows, whole.
#include "app/LocalizedString.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItemFont.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/FontBackend.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/EngineScope.h"
#include "ui/ResultWindow.h"
#include "ui/TableWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Node;
using engine::Vec2;

// Frame size and design size both take these values, so one world unit is one pixel; boxOf casts
// world coordinates straight to pixel indices and relies on that.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr float kFrame = 1.0f / 60;

// The engine callbacks have nothing to do here; the object is kept for setCurrentLanguage, which
// useLanguage calls.
class LanguageApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

struct Language {
    const char* name;
    engine::LanguageType type;
    const char* font; // the font the playing-table scene picks for it
};

const Language kLanguages[] = {
    {"en", engine::LanguageType::ENGLISH, "rounded-x-mplus-2p-regular.ttf"},
    {"jp", engine::LanguageType::JAPANESE, "rounded-x-mplus-2p-regular.ttf"},
    {"ch", engine::LanguageType::CHINESE, "NotoSansCJKsc-DemiLight.otf"},
};

// A screen pixel rectangle, rows counted from the top.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    // Exclusive like right: differing() stops before this row, so bottom - top is the height in
    // rows.
    int bottom = 0;
};

// The table in a 720 x 1280 frame drawn by the headless software renderer, one pixel per unit.
class WindowScreenshotTest : public ::testing::Test {
protected:
    // The TableWindow settings are class-wide and useLanguage overwrites them, so they are saved
    // before anything can fail. If the renderer assertion fails, gtest skips the test body but
    // still calls TearDown, which then has real values to restore. The codec and font backend are
    // installed before the sprite frames are loaded.
    void SetUp() override {
        fontName = TableWindow::getFontName();
        fontSize = TableWindow::getFontSize();
        defaultColor = TableWindow::getDefaultColor();
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        engine::FontBackend::install(engine::sdl::SdlFontBackend::create());
        renderer = engine::sdl::SdlRenderer::createHeadless(kWidth, kHeight);
        ASSERT_TRUE(renderer);
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::FIXED_HEIGHT);
        Director::getInstance()->setOpenGLView(view);
        Director::getInstance()->setRenderer(renderer.get());
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("menu.plist");
    }
    void TearDown() override {
        // The director holds only a raw pointer to the renderer, which this fixture owns, so it is
        // detached first; the renderer itself is destroyed only after the engine state has been
        // reset.
        Director::getInstance()->setRenderer(nullptr);
        test_support::EngineScope::reset();
        renderer.reset();
        PurgeLocalizedStringCache();
        TableWindow::setFontName(fontName);
        TableWindow::setFontSize(fontSize);
        TableWindow::setDefaultColor(defaultColor);
    }

    // A fresh table scene in `language`, with the class-wide settings the scene makes.
    void useLanguage(const Language& language) {
        app.setCurrentLanguage(language.type);
        // Purged after the language switch, so that no string looked up in the previous language
        // of the loop is served again.
        PurgeLocalizedStringCache();
        font = language.font;
        TableWindow::setFontName(font);
        TableWindow::setFontSize(31);
        TableWindow::setDefaultColor(engine::Color4B(50, 50, 50, 200));
        engine::MenuItemFont::setFontName(font);
        engine::MenuItemFont::setFontSize(36);
        scene = engine::Scene::create();
        scene->addChild(
            engine::ColorLayer::create(engine::Color4B(20, 90, 40, 255), kWidth, kHeight));
        Director::getInstance()->replaceScene(scene);
        frame();
    }

    void frame() { Director::getInstance()->mainLoop(kFrame); }
    void run(float seconds) {
        // Runs whole frames until the time is covered: 0.3 seconds takes about 18 steps of 1/60,
        // and a remainder shorter than a step still gets a full frame.
        for (float t = 0; t < seconds; t += kFrame) {
            frame();
        }
    }

    static std::string text(const char* key) { return LocalizedString(key, nullptr); }

    // The node's content on screen.
    static PixelBox boxOf(const Node* node) {
        // Takes two opposite corners and rounds them outwards, so partly covered pixels count.
        // World y grows upwards and rows grow downwards, hence the subtraction: y from 100.2 to
        // 150.5 becomes top 1280 - 151 = 1129 and bottom 1280 - 100 = 1180. It holds only for
        // nodes that are neither rotated nor mirrored.
        const Vec2 low = node->convertToWorldSpace(Vec2());
        const Vec2 high = node->convertToWorldSpace(
            Vec2(node->getContentSize().width, node->getContentSize().height));
        return {static_cast<int>(std::floor(low.x)), kHeight - static_cast<int>(std::ceil(high.y)),
                static_cast<int>(std::ceil(high.x)), kHeight - static_cast<int>(std::floor(low.y))};
    }
    // One pixel of slack per side absorbs the outward rounding in boxOf: with the outer left edge
    // at 10, an inner left of 9 passes and 8 fails.
    static bool inside(const PixelBox& inner, const PixelBox& outer) {
        return inner.left >= outer.left - 1 && inner.right <= outer.right + 1 &&
               inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1;
    }
    // Pixels of `box` that differ between two frames.
    static int differing(const engine::Image& a, const engine::Image& b, const PixelBox& box) {
        // The box is not clamped to the images, so it must lie within both of them.
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const engine::Color4B p = a.pixelAt(x, y);
                const engine::Color4B q = b.pixelAt(x, y);
                // The comparison yields 0 or 1, which is added to the count. Alpha is ignored, and
                // small colour shifts are dropped: a change of 20 in each channel sums to 60 and
                // does not count, 61 does.
                count += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
            }
        }
        return count;
    }

    // Every label must lie whole inside the list that clips it, and draw: the frame with the
    // label differs from the frame without it in a good part of its box. A text of another
    // script must also draw unlike a run of glyphs the font lacks (no boxes in place of glyphs).
    void expectReadable(const std::vector<engine::Label*>& labels, const Node* list) {
        const PixelBox clip = boxOf(list);
        // This one frame is the reference for every label, so the caller must have drawn the
        // window and let its animation settle; otherwise movement would be counted as ink. For the
        // same reason each pass puts its label back as it found it.
        const engine::Image shown = renderer->readPixels();
        for (engine::Label* label : labels) {
            SCOPED_TRACE(label->getString());
            ASSERT_TRUE(label->hasFont());
            const PixelBox box = boxOf(label);
            EXPECT_TRUE(inside(box, clip)) << "cut off by the list";
            EXPECT_GT(label->getContentSize().width, 0);

            label->setVisible(false);
            frame();
            const engine::Image without = renderer->readPixels();
            label->setVisible(true);
            const int area = (box.right - box.left) * (box.bottom - box.top);
            const int ink = differing(shown, without, box);
            // A box of 100 by 40 pixels has area 4000 and needs more than 100 changed pixels. An
            // empty box fails too, since 0 is not greater than 0.
            EXPECT_GT(ink, area / 40) << "ink " << ink << " of " << area;

            const std::string original = label->getString();
            auto multibyte = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; };
            if (std::none_of(original.begin(), original.end(), multibyte)) {
                frame();
                continue; // plain Latin text
            }
            std::string missing;
            for (char c : original) {
                // UTF-8 continuation bytes have the form 10xxxxxx, so this counts characters, not
                // bytes: two Japanese characters of three bytes each give two missing glyphs. The
                // replacement thus has as many characters as the original.
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                    missing += "\xee\x80\x80"; // U+E000, in no font: the font's missing glyph
                }
            }
            label->setString(missing);
            frame();
            const engine::Image boxes = renderer->readPixels();
            label->setString(original);
            frame();
            // If the font lacked the original characters, both frames would show the same
            // placeholders and the difference would drop towards zero. With ink 800, more than 200
            // pixels must differ. The box is still the one measured for the original text.
            EXPECT_GT(differing(shown, boxes, box), ink / 4) << "draws as missing glyphs";
        }
    }

    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
    engine::Scene* scene = nullptr; // retained by the director
    LanguageApp app;
    std::string font;
    std::string fontName;
    int fontSize = 0;
    engine::Color4B defaultColor;
};

TEST_F(WindowScreenshotTest, APopupOfTextCheckMarkAndYesNoRowsReadsWholeInEveryLanguage) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        useLanguage(language);
        TableWindow* window = TableWindow::create(0.62f * kWidth, 0.46f * kHeight);
        ASSERT_NE(window, nullptr);
        window->addTextCell(text("s_mekuri"), std::string("3"), font, 31);
        engine::Sprite* check = engine::Sprite::createWithSpriteFrameName("checkmark.png");
        ASSERT_NE(check, nullptr);
        // Scales each axis separately to 36 units, whatever the size of the source image; a
        // 72-unit width gets a factor of 0.5.
        check->setScale(36 / check->getContentSize().width, 36 / check->getContentSize().height);
        window->addTextCell(text("s_showtime"), check, font, 31);
        window->addTextCell(text("s_reset"), font, 31);
        window->addYesNoCell([](engine::MenuItem*) {}, [](engine::MenuItem*) {});
        // Called once all four rows are in, since the height depends on them.
        window->setContentHeightAutomatically();
        window->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(window, 10007, 15);
        window->fadein_animation();
        // Plays the fade-in before any pixels are read, because expectReadable compares against a
        // still picture.
        run(0.3f);

        std::vector<engine::Label*> labels;
        for (long row = 0; row < 3; ++row) {
            labels.push_back(dynamic_cast<engine::Label*>(window->getMainNode(row)));
        }
        // Row 0 is the only one whose side node is text; the side node of row 1 is the check mark,
        // tested separately by its box.
        labels.push_back(dynamic_cast<engine::Label*>(window->getSideNode(0)));
        auto* menu = dynamic_cast<engine::Menu*>(window->getMainNode(3)->getChildren().front());
        ASSERT_NE(menu, nullptr);
        for (engine::MenuItem* item : menu->getItems()) {
            labels.push_back(dynamic_cast<engine::Label*>(
                dynamic_cast<engine::MenuItemLabel*>(item)->getLabel()));
        }
        // A failed dynamic_cast leaves a null entry, and expectReadable dereferences each label
        // without checking.
        for (const engine::Label* label : labels) {
            ASSERT_NE(label, nullptr);
        }
        expectReadable(labels, window->getTableView());
        // The check mark shows whole too.
        EXPECT_TRUE(inside(boxOf(check), boxOf(window->getTableView())));
        window->removeFromParent();
    }
}

TEST_F(WindowScreenshotTest, TheResultBoardReadsWholeInEveryLanguage) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        useLanguage(language);
        ResultWindow* board = ResultWindow::create(static_cast<float>(kWidth), 0.8f * kHeight);
        ASSERT_NE(board, nullptr);
        board->setSideMargin(0.21f);
        // Each line is one row and the comma splits its two columns, giving three rows of label
        // and value.
        board->addCellbyCSV(text("playcount") + ",128\n" + text("win") + ",64\n" + text("r_time") +
                            ",3:07");
        board->getStarRows().insert(2);
        board->setPosition(kWidth / 2.0f, 0.37f * kHeight);
        scene->addChild(board, 10007);
        // Comes after the margin, rows and star row are set, so the cells are built from the final
        // settings.
        board->getTableView()->reloadData();
        board->fadein_animation();
        run(0.3f);

        std::vector<engine::Label*> labels;
        for (long row = 0; row < board->getNumberOfRows(); ++row) {
            for (Node* child : board->getMainNode(row)->getChildren()) {
                labels.push_back(dynamic_cast<engine::Label*>(child));
                ASSERT_NE(labels.back(), nullptr);
            }
        }
        // Three rows of two columns. The loop above only sees the labels that exist, so without
        // this count a lost row or column would go unnoticed.
        ASSERT_EQ(labels.size(), 6u);
        expectReadable(labels, board->getTableView());
        board->removeFromParent();
    }
}

} // namespace
