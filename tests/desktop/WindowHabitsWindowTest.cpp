// What a desktop player expects of the window, tried in a real window with SDL mouse events:
// a double-click on a card is one move, fast clicks on the stock each draw, the window carries
// the icon and a minimum size and is an ordinary top-level window, and the pointer is a hand
// over what can be touched.
#include "desktop/WindowHabits.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "game/GameScene.h"
#include "tests/desktop/WindowPlan.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace {

using desktop_testing::centreOf;
using engine::Vec2;

constexpr int kWidth = 810;
constexpr int kHeight = 1440;
// A deal with a tableau move on it from the start, where the second click of a double-click on
// that card, were it let through, would make a second move.
constexpr unsigned kSeed = 5;

// A face-up top card of the tableau that goes to another tableau pile and not home.
CardSprite* cardWithATableauMove(GameScene& table) {
    for (const CardList& pile : table.getLines()) {
        if (pile.empty() || pile.back()->getSide()) {
            continue;
        }
        CardSprite* card = pile.back().get();
        const int target = table.autoTarget(card, 1);
        if (target >= 0 && target <= 6 && target != card->getLine()) {
            return card;
        }
    }
    return nullptr;
}

class WindowHabitsTest : public desktop_testing::TableWindowTest {
protected:
    void SetUp() override {
        desktop_testing::requireWindow("desktop_window_habits_test_window", /*x11Only=*/true);
    }

    // Plays `plan` on deal kSeed in a window, one step a frame boundary, then closes it.
    void play(std::deque<Step> plan) {
        desktop::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.seed = kSeed;
        EXPECT_EQ(TableWindowTest::play(options, std::move(plan)).exitCode, 0);
    }

    void pointAt(Vec2 world) { std::tie(pointerX, pointerY) = windowPoint(world); }

    void pushButton(bool down, int clicks) {
        desktop_testing::pushButton(host->getWindow(), pointerX, pointerY, down, SDL_BUTTON_LEFT, 0,
                                    clicks);
    }
    void pushMotion() {
        desktop_testing::pushMotion(host->getWindow(), pointerX, pointerY, pointerX, pointerY);
    }

    // The clicks of a multiple click at the aimed point, as SDL numbers them: each a press and a
    // release in the next frame, the next click `gap` frames later (a person's double-click is
    // about a tenth of a second).
    Step clicks(std::function<Vec2(GameScene&)> aim, int count, int gap) {
        auto frame = std::make_shared<int>(0);
        return [this, aim = std::move(aim), count, gap, frame](GameScene& table) {
            const int click = *frame / (gap + 1) + 1;
            const int within = *frame % (gap + 1);
            ++*frame;
            if (within == 0) {
                pointAt(aim(table));
                pushButton(true, click);
            } else if (within == 1) {
                pushButton(false, click);
                return click >= count;
            }
            return false;
        };
    }

    int pointerX = 0; // the pointer in window coordinates
    int pointerY = 0;
};

TEST_F(WindowHabitsTest, ADoubleClickOnACardMovesItOnceAndOneUndoTakesItBack) {
    CardSprite* card = nullptr;
    int from = -1;
    int to = -1;
    int moves = 0;
    play({untilRest(), then([&](GameScene& table) {
              card = cardWithATableauMove(table);
              ASSERT_NE(card, nullptr) << "deal " << kSeed << " has no tableau move";
              from = card->getLine();
              to = table.autoTarget(card, 1);
              moves = table.getHistoryCount();
          }),
          clicks([&](GameScene&) { return centreOf(*card); }, 2, 6), untilRest(),
          then([&](GameScene& table) {
              EXPECT_EQ(table.getHistoryCount(), moves + 1);
              EXPECT_EQ(card->getLine(), to);
              table.undo();
          }),
          untilRest(), then([&](GameScene& table) {
              EXPECT_EQ(table.getHistoryCount(), moves);
              EXPECT_EQ(card->getLine(), from);
          })});
}

TEST_F(WindowHabitsTest, FastClicksOnTheStockEachDraw) {
    std::size_t stock = 0;
    play({untilRest(), then([&](GameScene& table) { stock = table.getDeck().size(); }),
          clicks(
              [](GameScene& table) {
                  return centreOf(*table.getChildByTag(GameScene::kStockTapAreaTag));
              },
              3, 3),
          untilRest(), then([&](GameScene& table) {
              // Three draws (a drawn ace may go home on its own as well).
              EXPECT_EQ(table.getDeck().size(), stock - 3);
          })});
}

// Read back from the X server: the icon, the minimum size, and no owner window.
TEST_F(WindowHabitsTest, TheWindowHasTheIconAMinimumSizeAndNoOwner) {
    play({untilRest(), then([&](GameScene&) {
              SDL_SysWMinfo info;
              SDL_VERSION(&info.version);
              ASSERT_TRUE(SDL_GetWindowWMInfo(host->getWindow(), &info));
              ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
              Display* display = info.info.x11.display;
              const Window window = info.info.x11.window;

              XSizeHints hints{};
              long supplied = 0;
              ASSERT_NE(XGetWMNormalHints(display, window, &hints, &supplied), 0);
              EXPECT_NE(hints.flags & PMinSize, 0);
              EXPECT_EQ(hints.min_width, desktop::kMinimumWindowWidth);
              EXPECT_EQ(hints.min_height, desktop::kMinimumWindowHeight);

              Window owner = 0;
              EXPECT_EQ(XGetTransientForHint(display, window, &owner), 0)
                  << "transient for " << owner;

              // Width and height, then the pixels of the 256 x 256 icon.
              Atom type = 0;
              int format = 0;
              unsigned long items = 0;
              unsigned long after = 0;
              unsigned char* data = nullptr;
              const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
              ASSERT_EQ(XGetWindowProperty(display, window, icon, 0, 2, False, XA_CARDINAL, &type,
                                           &format, &items, &after, &data),
                        Success);
              ASSERT_EQ(items, 2u);
              const auto* size = reinterpret_cast<const unsigned long*>(data);
              EXPECT_EQ(size[0], 256u);
              EXPECT_EQ(size[1], 256u);
              EXPECT_EQ(after, 256u * 256u * 4u); // the pixels, counted in 32-bit bytes
              XFree(data);
          })});
}

TEST_F(WindowHabitsTest, ThePointerIsAHandOverWhatCanBeTouched) {
    SDL_Cursor* hand = nullptr;
    // Between the piles and the bar.
    const auto felt = [](GameScene& table) {
        return table.convertToWorldSpace(Vec2(table.getContentSize().width / 2, 300));
    };
    auto hover = [&](std::function<Vec2(GameScene&)> aim) {
        return [this, aim](GameScene& table) {
            pointAt(aim(table));
            pushMotion();
            return true;
        };
    };
    play({untilRest(),
          hover([](GameScene& table) { return centreOf(*cardWithATableauMove(table)); }),
          then([&](GameScene&) {
              hand = SDL_GetCursor();
              EXPECT_NE(hand, SDL_GetDefaultCursor());
          }),
          hover(felt), then([&](GameScene&) { EXPECT_NE(SDL_GetCursor(), hand); }),
          hover([](GameScene& table) {
              return centreOf(*table.getChildByTag(GameScene::kStockTapAreaTag));
          }),
          then([&](GameScene&) { EXPECT_EQ(SDL_GetCursor(), hand); }),
          // A face-down card cannot be picked up.
          hover([](GameScene& table) {
              const CardList& pile = table.getLines()[6];
              const engine::Rect box = pile.front()->getBoundingBox();
              return pile.front()->getParent()->convertToWorldSpace(
                  Vec2(box.getMidX(), box.getMaxY() - 4));
          }),
          then([&](GameScene&) { EXPECT_NE(SDL_GetCursor(), hand); }),
          // The always-shown buttons of the bar: the menu button at the left end.
          hover([](GameScene& table) {
              for (engine::Node* child : table.getChildren()) {
                  if (engine::Node* menuButton = child->getChildByTag(1);
                      menuButton && dynamic_cast<engine::Menu*>(child)) {
                      return centreOf(*menuButton);
                  }
              }
              ADD_FAILURE() << "no menu button";
              return Vec2();
          }),
          then([&](GameScene&) { EXPECT_EQ(SDL_GetCursor(), hand); }),
          // A held card keeps the hand over the felt; once it is back, the felt shows the arrow.
          then([&](GameScene& table) {
              pointAt(centreOf(*cardWithATableauMove(table)));
              pushButton(true, 1);
          }),
          hover(felt), then([&](GameScene&) { EXPECT_EQ(SDL_GetCursor(), hand); }),
          then([&](GameScene&) { pushButton(false, 1); }), untilRest(), hover(felt),
          then([&](GameScene&) { EXPECT_NE(SDL_GetCursor(), hand); })});
}

} // namespace
