// The software window's present on X11: what the server shows is the frame, whole at first and
// then with only its damaged rectangles sent, and a small damaged frame's present does not wait
// for the server.

#include "RenderFixture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/DamageRegion.h"
#include "engine/render/Texture2D.h"

#include <SDL_syswm.h>

#include <X11/Xutil.h>

namespace render_test {
namespace {

class X11PresentTest : public RenderFixture, public testing::Test {
protected:
    void SetUp() override {
        setUpEngine();
        if (!makeRenderer(Backend::Window)) {
            skipOrFail();
            return;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(getWindow(), &info)) << SDL_GetError();
        if (info.subsystem != SDL_SYSWM_X11) {
            GTEST_SKIP() << "not an X11 window";
        }
        display = info.info.x11.display;
        xWindow = info.info.x11.window;
    }
    void TearDown() override { tearDownEngine(); }

    // The window's pixels as the server has them, as RGBA rows top first.
    Image serverPixels() {
        XSync(display, False);
        XImage* image = XGetImage(display, xWindow, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        Image out(kWidth, kHeight);
        if (image == nullptr) {
            ADD_FAILURE() << "XGetImage failed";
            return out;
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                out.setPixel(x, y,
                             Color4B(static_cast<std::uint8_t>(pixel >> 16),
                                     static_cast<std::uint8_t>(pixel >> 8),
                                     static_cast<std::uint8_t>(pixel), 255));
            }
        }
        XDestroyImage(image);
        return out;
    }

    // Pixels whose colour differs (the window keeps no alpha).
    static int differingPixels(const Image& a, const Image& b) {
        int differing = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const Color4B p = a.pixelAt(x, y), q = b.pixelAt(x, y);
                differing += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
            }
        }
        return differing;
    }

    // The present left a request the client has not seen answered: it did not wait.
    bool presentDidNotWait() const {
        return XLastKnownRequestProcessed(display) + 1 < NextRequest(display);
    }

    Display* display = nullptr;
    Window xWindow = 0;
};

Image gradient(int w, int h, std::uint8_t alpha) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y,
                           Color4B(static_cast<std::uint8_t>(x * 5),
                                   static_cast<std::uint8_t>(y * 3),
                                   static_cast<std::uint8_t>(200 - x), alpha));
        }
    }
    return image;
}

TEST_F(X11PresentTest, WindowShowsTheWholeFrameThenOnlyItsDamagedRectangles) {
    Node* root = Node::create();
    Sprite* back =
        Sprite::createWithTexture(Texture2D::createWithImage(gradient(kWidth, kHeight, 255)));
    back->setAnchorPoint(Vec2(0, 0));
    root->addChild(back);
    Sprite* card = Sprite::createWithTexture(Texture2D::createWithImage(gradient(37, 23, 160)));
    card->setAnchorPoint(Vec2(0, 0));
    card->setPosition(20, 30);
    root->addChild(card);

    const Image whole = drawFrame(root);
    renderer->present();
    EXPECT_EQ(differingPixels(serverPixels(), whole), 0);

    // The card moves; only the rectangles of its old and new places are drawn and sent, and the
    // server's picture is the new frame everywhere.
    card->setPosition(120, 140);
    DamageRegion damage;
    damage.add(PixelRect{20, kHeight - 30 - 23, 37, 23});
    damage.add(PixelRect{120, kHeight - 140 - 23, 37, 23});
    renderer->beginFrame(kBlack, damage);
    root->visit(renderer.get(), AffineTransform::identity());
    renderer->endFrame();
    const Image moved = renderer->readPixels();
    ASSERT_GT(differingPixels(moved, whole), 0);
    renderer->present();
    EXPECT_TRUE(presentDidNotWait());
    EXPECT_EQ(differingPixels(serverPixels(), moved), 0);
}

} // namespace
} // namespace render_test
