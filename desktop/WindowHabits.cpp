// The window's icon and minimum size, the pointer's shape and double-clicks on cards.
#include "desktop/WindowHabits.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "engine/nodes/MenuItem.h"
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/storage/FileUtils.h"
#include "game/GameScene.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if KLONDIKE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace desktop {
namespace {

constexpr const char* kIconFile = "klondike.png";

// Accepts null, so a lookup by tag can be passed in directly. The bounding box is in the parent's
// space, which is why the point is converted through the parent and a node without one never
// matches.
bool contains(const engine::Node* node, engine::Vec2 world) {
    if (node == nullptr || !node->isVisible() || node->getParent() == nullptr) {
        return false;
    }
    return node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(world));
}

// A shown, enabled button under the point, among `node` and its descendants. The buttons of the
// closed panel are faded out to nothing and do not react.
bool buttonAt(const engine::Node* node, engine::Vec2 world) {
    if (!node->isVisible()) {
        return false;
    }
    if (const auto* item = dynamic_cast<const engine::MenuItem*>(node)) {
        // The search ends at a menu item: its own answer counts and its children are not looked
        // at.
        return item->isEnabled() && item->getDisplayedOpacity() > 0 && contains(item, world);
    }
    for (const engine::Node* child : node->getChildren()) {
        if (buttonAt(child, world)) {
            return true;
        }
    }
    return false;
}

// In the lines, cards below the top count too if the table lets a move start from them. The opened
// pile and the home cells offer only their last card.
bool movableCardAt(GameScene& table, engine::Vec2 world) {
    for (const CardList& pile : table.getLines()) {
        for (const auto& card : pile) {
            if (table.chkCanStartMove(card.get()) && contains(card.get(), world)) {
                return true;
            }
        }
    }
    if (!table.getOpened().empty() && contains(table.getOpened().back().get(), world)) {
        return true;
    }
    for (const CardList& pile : table.getHomecells()) {
        if (!pile.empty() && contains(pile.back().get(), world)) {
            return true;
        }
    }
    return false;
}

// SDL marks its X11 windows transient for the root window, which window managers take for a
// dialog: no taskbar entry, no maximise. The game's window is an ordinary top-level one.
void makeTopLevel(SDL_Window* window) {
#if KLONDIKE_HAVE_X11
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to know its layout, so it has to be filled in
    // before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XDeleteProperty(info.info.x11.display, info.info.x11.window, XA_WM_TRANSIENT_FOR);
        // Xlib buffers requests; flushing sends the removal now instead of with some later call.
        XFlush(info.info.x11.display);
    }
#else
    (void)window;
#endif
}

} // namespace

void dressWindow(SDL_Window* window) {
    if (window == nullptr) {
        return;
    }
    makeTopLevel(window);
    SDL_SetWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(kIconFile);
    engine::Image image;
    if (!path.empty()) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>()};
        engine::sdl::SdlImageCodec().decode(bytes, image);
    }
    // The surface borrows the image's pixels instead of copying them, so the image has to outlive
    // it. A row is 4 bytes per pixel: 256 bytes for an icon 64 wide.
    SDL_Surface* icon =
        image.empty()
            ? nullptr
            : SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                 image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) {
        engine::logPrint(engine::LogPriority::Warn, "klondike", "WindowHabits: no icon \"%s\"",
                         kIconFile);
        return;
    }
    SDL_SetWindowIcon(window, icon); // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

// Without a view, or with a scale that cannot be divided by, the pixel position is returned
// unchanged.
engine::Vec2 scenePointAt(float pixelX, float pixelY) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (view == nullptr || view->getScaleX() <= 0 || view->getScaleY() <= 0) {
        return {pixelX, pixelY};
    }
    const engine::Vec2 origin = view->getViewPortRect().origin;
    // Pixels count down from the top and scene units up from the bottom, so y is turned over
    // before the viewport's origin and scale are taken out. With a frame height of 1280, an origin
    // of (0, 40) and a scale of 2, pixel (100, 200) becomes (50, 520).
    return {(pixelX - origin.x) / view->getScaleX(),
            (view->getFrameSize().height - pixelY - origin.y) / view->getScaleY()};
}

// The order of the tests decides what wins where things overlap: popup, deck button, other
// buttons, the stock's tap area, then cards.
Touchable touchableAt(engine::Vec2 world) {
    GameScene* table = GameScene::running();
    if (table == nullptr || table->getParent() == nullptr) {
        return Touchable::Nothing;
    }
    // Above everything: an open popup's rows and the buttons.
    if (engine::Node* popup = table->getChildByTag(GameScene::kPopupTag)) {
        // A point on the popup is settled here, so nothing behind it is reported. A point beside
        // it goes on to the tests below.
        if (contains(popup, world)) {
            return buttonAt(popup, world) ? Touchable::Button : Touchable::Nothing;
        }
    }
    if (contains(table->getChildByTag(GameScene::kDeckButtonTag), world)) {
        return Touchable::Stock;
    }
    for (const engine::Node* child : table->getChildren()) {
        // The deck button is left out because it was tested above, where it counts as stock.
        if (child->getTag() != GameScene::kDeckButtonTag && buttonAt(child, world)) {
            return Touchable::Button;
        }
    }
    // Locked input rules out the stock's tap area and the cards, but not the buttons tested before
    // it.
    if (table->isInputLocked()) {
        return Touchable::Nothing;
    }
    // Before the cards: a card being drawn passes over the stock on its way to the waste.
    if (contains(table->getChildByTag(GameScene::kStockTapAreaTag), world)) {
        return Touchable::Stock;
    }
    return movableCardAt(*table, world) ? Touchable::Card : Touchable::Nothing;
}

// A third or later click in a row counts as well. The click count is tested first, which spares
// single clicks the search through the table.
bool isRepeatClickOnCard(int clicks, engine::Vec2 world) {
    return clicks >= 2 && touchableAt(world) == Touchable::Card;
}

PointerShape::~PointerShape() {
    if (handCursor) {
        SDL_FreeCursor(handCursor);
    }
    if (arrowCursor) {
        SDL_FreeCursor(arrowCursor);
    }
}

void PointerShape::update(engine::Vec2 world) {
    // The cursor is touched only when the shape changes, so moving across one card costs no SDL
    // cursor calls.
    const bool wanted = touchableAt(world) != Touchable::Nothing;
    if (wanted == hand) {
        return;
    }
    // A reference to the member, so a cursor created below is stored there, reused at the next
    // change and freed by the destructor.
    SDL_Cursor*& cursor = wanted ? handCursor : arrowCursor;
    if (cursor == nullptr) {
        cursor = SDL_CreateSystemCursor(wanted ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    }
    if (cursor) {
        SDL_SetCursor(cursor);
    }
    // Recorded even if no cursor could be made, so creation is tried again only when that shape is
    // next wanted after a change, not at every update.
    hand = wanted;
}

} // namespace desktop
