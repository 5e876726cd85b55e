// The desktop host in a real window, played with a mouse: every gesture here is SDL button and
// motion events pushed into SDL's queue at a frame boundary, which the host polls and turns into
// touches exactly as it does a person's mouse. Cards are aimed at from where the table shows
// them, through the view's scale and the window's size.
#include "RestingTable.h"
#include "desktop/AutoPlayer.h"
#include "desktop/DesktopHost.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "game/GameScene.h"
#include "tests/desktop/WindowPlan.h"
#include "tests/support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using desktop::AutoPlayer;
using desktop_testing::centreOf;
using engine::Vec2;

// 900 x 1600 scene units shown at 0.9 pixels a unit, so units, pixels and window coordinates
// are not interchangeable by accident.
constexpr int kWidth = 810;
constexpr int kHeight = 1440;
// A deal with a tableau move on it from the start (checked where it is used).
constexpr unsigned kSeed = 4;
// A deal the bot wins.
constexpr unsigned kWinningSeed = 3;

// How much darker the table is `units` below the middle of `card`'s lower edge than 16 units
// below, in the frame `shot` (green over green: 1 for no shadow, less in one). Lifted cards cast
// their shadow farther than resting ones, and 16 units is beyond either.
float shadeBelow(const engine::Image& shot, const CardSprite& card, float units) {
    const engine::Rect box = card.getBoundingBox();
    const engine::Node& parent = *card.getParent();
    auto green = [&](float below) {
        const Vec2 p = desktop_testing::toSurfacePixels(
            parent.convertToWorldSpace({box.getMidX(), box.getMinY() - below}));
        return static_cast<float>(
            shot.pixelAt(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))).g);
    };
    const float reference = green(16);
    return reference > 0 ? green(units) / reference : 0;
}

// A single face-up top card that no foundation takes and the tableau piles it fits on, lowest
// first (the first is where a click sends it).
struct TableauMove {
    CardSprite* card = nullptr;
    std::vector<int> targets;
};

TableauMove findTableauMove(const GameScene& table) {
    const auto& lines = table.getLines();
    for (const CardList& pile : lines) {
        if (pile.empty() || pile.back()->getSide()) {
            continue;
        }
        CardSprite* card = pile.back().get();
        const auto& home = table.getHomecells()[static_cast<std::size_t>(card->getSuit())];
        if (static_cast<int>(home.size()) == card->getVal() - 1) {
            continue;
        }
        TableauMove move{card, {}};
        for (int t = 0; t < 7; ++t) {
            const CardList& other = lines[static_cast<std::size_t>(t)];
            if (!other.empty() && !other.back()->getSide() && other.back().get() != card &&
                (other.back()->getSuit() + card->getSuit()) % 2 == 1 &&
                other.back()->getVal() == card->getVal() + 1) {
                move.targets.push_back(t);
            }
        }
        if (!move.targets.empty()) {
            return move;
        }
    }
    return {};
}

// Where `card`'s centre goes to lie on top of pile `line`.
Vec2 dropPointOn(GameScene& table, int line) {
    const CardList& pile = table.getLines()[static_cast<std::size_t>(line)];
    const Vec2 local = pile.empty() ? table.getLinePos(line)
                                    : pile.back()->getPosition() - Vec2(0, table.getFaceUpOffset());
    return table.convertToWorldSpace(local);
}

// What a mouse reports: which button, and SDL's id of the device (SDL_TOUCH_MOUSEID for the
// mouse events SDL makes up from touches).
struct Mouse {
    Uint8 button = SDL_BUTTON_LEFT;
    Uint32 which = 0;
};

class MouseWindowTest : public desktop_testing::TableWindowTest {
protected:
    void SetUp() override {
        desktop_testing::requireWindow("desktop_mouse_test_window");
        dir = fs::path(scratch.path()) / "files";
        fs::create_directories(dir);
    }

    // Runs the table on deal `seed` in a window and plays `plan` in it; once the plan is done the
    // window is closed with SDL's close event. Returns the host's exit code.
    int play(unsigned seed, std::deque<Step> plan, int frameLimit = 60 * 30) {
        desktop::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.seed = seed;
        lastRun = TableWindowTest::play(options, std::move(plan), frameLimit);
        return lastRun.exitCode;
    }

    Vec2 toWindow(Vec2 world) const { return desktop_testing::toWindow(host->getWindow(), world); }

    // Window coordinates back to a scene point, for comparing with where cards are.
    Vec2 toScene(Vec2 window) const {
        const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(host->getWindow(), &windowWidth, &windowHeight);
        const Vec2 origin = view->getViewPortRect().origin;
        const float pixelX = window.x * view->getFrameSize().width / windowWidth;
        const float pixelY = window.y * view->getFrameSize().height / windowHeight;
        return {(pixelX - origin.x) / view->getScaleX(),
                (view->getFrameSize().height - pixelY - origin.y) / view->getScaleY()};
    }

    void pushButton(const Mouse& mouse, bool down) {
        desktop_testing::pushButton(host->getWindow(), pointerX, pointerY, down, mouse.button,
                                    mouse.which);
    }

    void pushMotion(const Mouse& mouse, int x, int y) {
        desktop_testing::pushMotion(host->getWindow(), pointerX, pointerY, x, y,
                                    SDL_BUTTON(mouse.button), mouse.which);
        pointerX = x;
        pointerY = y;
    }

    void movePointer(Vec2 world) { std::tie(pointerX, pointerY) = windowPoint(world); }

    // The pointer where it is now, as a scene point.
    Vec2 pointer() const {
        return toScene({static_cast<float>(pointerX), static_cast<float>(pointerY)});
    }

    // Plan steps. `aim` gives a scene point when the step begins.
    Step press(std::function<Vec2(GameScene&)> aim, Mouse mouse = {}) {
        return [this, aim = std::move(aim), mouse](GameScene& table) {
            movePointer(aim(table));
            pressedAt = pointer();
            pushButton(mouse, true);
            return true;
        };
    }
    Step release(Mouse mouse = {}) {
        return [this, mouse](GameScene&) {
            pushButton(mouse, false);
            return true;
        };
    }
    // One motion event a frame, over `frames` frames, in a straight line to the aimed point.
    Step dragTo(std::function<Vec2(GameScene&)> aim, int frames, Mouse mouse = {}) {
        struct Path {
            int done = 0;
            Vec2 from;
            Vec2 to;
        };
        auto path = std::make_shared<Path>();
        return [this, aim = std::move(aim), frames, mouse, path](GameScene& table) {
            if (path->done == 0) {
                path->from = {static_cast<float>(pointerX), static_cast<float>(pointerY)};
                path->to = toWindow(aim(table));
            }
            ++path->done;
            const Vec2 at =
                path->from + (path->to - path->from) * (static_cast<float>(path->done) / frames);
            pushMotion(mouse, static_cast<int>(std::lround(at.x)),
                       static_cast<int>(std::lround(at.y)));
            return path->done >= frames;
        };
    }
    int countLog(const std::string& part) const { return log.count(part); }
    std::ptrdiff_t firstLog(const std::string& part) const {
        const std::vector<std::string> lines = log.texts();
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
        return it == lines.end() ? -1 : it - lines.begin();
    }

    engine::Image loadPng(const fs::path& path) const {
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>()};
        engine::Image image;
        engine::sdl::SdlImageCodec().decode(bytes, image);
        return image;
    }

    fs::path dir;
    int pointerX = 0; // the pointer in window coordinates
    int pointerY = 0;
    Vec2 pressedAt; // the scene point of the last press
    desktop_testing::WindowRun lastRun;
    test_support::LogCapture log;
};

TEST_F(MouseWindowTest, ADragDropsTheCardOnALegalPileAndAMissReturnsIt) {
    CardSprite* card = nullptr;
    int from = -1;
    int to = -1;
    int moves = 0;
    Vec2 restingPlace;
    Vec2 grabbedAt;
    auto grab = [&](GameScene&) { return centreOf(*card); };
    auto overTarget = [&](GameScene& table) {
        return grabbedAt + (dropPointOn(table, to) - table.convertToWorldSpace(restingPlace));
    };
    // The foundations take no card but an ace, and this card is none.
    auto overFoundations = [&](GameScene& table) {
        return grabbedAt + (table.convertToWorldSpace(table.getLinePos(10)) -
                            table.convertToWorldSpace(restingPlace));
    };
    auto expectAtRest = [&](GameScene& table, int line, int movesNow) {
        EXPECT_EQ(card->getLine(), line);
        EXPECT_EQ(table.getLines()[static_cast<std::size_t>(line)].back().get(), card);
        EXPECT_EQ(table.getHistoryCount(), movesNow);
        const Vec2 place = table.getCardPos(card);
        EXPECT_NEAR(card->getPosition().x, place.x, 0.01f);
        EXPECT_NEAR(card->getPosition().y, place.y, 0.01f);
    };

    const int exitCode = play(
        kSeed,
        {untilRest(), then([&](GameScene& table) {
             const TableauMove move = findTableauMove(table);
             ASSERT_NE(move.card, nullptr) << "deal " << kSeed << " has no move to make";
             card = move.card;
             from = card->getLine();
             to = move.targets.front();
             moves = table.getHistoryCount();
             restingPlace = card->getPosition();
             grabbedAt = centreOf(*card);
         }),
         // Over the foundations, where nothing takes it: it goes back.
         press(grab), dragTo(overFoundations, 6), then([&](GameScene& table) {
             ASSERT_FALSE(table.getMovingCards().empty());
             EXPECT_EQ(table.getMovingCards().front().get(), card);
             EXPECT_TRUE(card->getMoving());
         }),
         release(), untilRest(), then([&](GameScene& table) { expectAtRest(table, from, moves); }),
         // Over a pile that takes it, the card following the pointer all the way.
         press(grab), dragTo(overTarget, 8), then([&](GameScene& table) {
             const Vec2 followed = table.convertToWorldSpace(card->getPosition()) -
                                   table.convertToWorldSpace(restingPlace);
             const Vec2 moved = pointer() - pressedAt;
             EXPECT_NEAR(followed.x, moved.x, 0.05f);
             EXPECT_NEAR(followed.y, moved.y, 0.05f);
             // The lifted card's shadow reaches 7 units below it, a resting card's does not.
             const fs::path file = dir / "mid-drag.png";
             ASSERT_TRUE(host->saveScreenshot(file.string()));
             const engine::Image shot = loadPng(file);
             ASSERT_FALSE(shot.empty());
             EXPECT_LT(shadeBelow(shot, *card, 7), 0.9f);
             const int resting = from == 0 || to == 0 ? (from == 6 || to == 6 ? 3 : 6) : 0;
             const CardSprite& still = *table.getLines()[static_cast<std::size_t>(resting)].back();
             EXPECT_GT(shadeBelow(shot, still, 7), 0.9f);
             EXPECT_LT(shadeBelow(shot, still, 2), 0.9f) << "resting cards cast none";
         }),
         release(), untilRest(),
         then([&](GameScene& table) { expectAtRest(table, to, moves + 1); })});
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MouseWindowTest, AQuickClickSendsACardToItsBestPileAndAClickOnTheStockDraws) {
    CardSprite* card = nullptr;
    int from = -1;
    int best = -1;
    int moves = 0;
    std::size_t stock = 0;
    CardSprite* stockTop = nullptr;
    auto onCard = [&](GameScene&) { return centreOf(*card); };
    auto onStock = [](GameScene& table) {
        return centreOf(*table.getChildByTag(GameScene::kStockTapAreaTag));
    };

    const int exitCode =
        play(kSeed, {untilRest(), then([&](GameScene& table) {
                         const TableauMove move = findTableauMove(table);
                         ASSERT_NE(move.card, nullptr)
                             << "deal " << kSeed << " has no move to make";
                         card = move.card;
                         from = card->getLine();
                         best = move.targets.front();
                         moves = table.getHistoryCount();
                     }),
                     // Held for longer than a tap, without moving, it is a drop on its own pile.
                     press(onCard), wait(40), release(), untilRest(), then([&](GameScene& table) {
                         EXPECT_EQ(card->getLine(), from);
                         EXPECT_EQ(table.getHistoryCount(), moves);
                     }),
                     press(onCard), release(), untilRest(), then([&](GameScene& table) {
                         EXPECT_EQ(card->getLine(), best);
                         EXPECT_EQ(table.getHistoryCount(), moves + 1);
                         ASSERT_FALSE(table.getDeck().empty());
                         stock = table.getDeck().size();
                         stockTop = table.getDeck().back().get();
                     }),
                     press(onStock), release(), untilRest(), then([&](GameScene& table) {
                         EXPECT_EQ(table.getDeck().size(), stock - 1);
                         ASSERT_FALSE(table.getOpened().empty());
                         EXPECT_EQ(table.getOpened().back().get(), stockTop);
                         EXPECT_FALSE(stockTop->getSide()) << "the drawn card lies face up";
                     })});
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MouseWindowTest, TheRightButtonAndMouseEventsMadeFromTouchesMoveNothing) {
    struct Case {
        const char* name;
        Mouse mouse;
    };
    const Case cases[] = {
        {"the right button", {SDL_BUTTON_RIGHT, 0}},
        {"the middle button", {SDL_BUTTON_MIDDLE, 0}},
        {"SDL's mouse made from a touch", {SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID}},
    };
    CardSprite* card = nullptr;
    int from = -1;
    int to = -1;
    int moves = 0;
    std::size_t stock = 0;
    Vec2 restingPlace;
    auto grab = [&](GameScene&) { return centreOf(*card); };
    auto overTarget = [&](GameScene& table) {
        return centreOf(*card) + (dropPointOn(table, to) - table.convertToWorldSpace(restingPlace));
    };
    auto onStock = [](GameScene& table) {
        return centreOf(*table.getChildByTag(GameScene::kStockTapAreaTag));
    };
    auto unchanged = [&](const char* name) {
        return then([&, name](GameScene& table) {
            SCOPED_TRACE(name);
            EXPECT_EQ(card->getLine(), from);
            EXPECT_EQ(table.getHistoryCount(), moves);
            EXPECT_EQ(table.getDeck().size(), stock);
            EXPECT_EQ(card->getPosition(), restingPlace);
        });
    };

    std::deque<Step> plan = {untilRest(), then([&](GameScene& table) {
                                 const TableauMove move = findTableauMove(table);
                                 ASSERT_NE(move.card, nullptr)
                                     << "deal " << kSeed << " has no move to make";
                                 card = move.card;
                                 from = card->getLine();
                                 to = move.targets.front();
                                 moves = table.getHistoryCount();
                                 stock = table.getDeck().size();
                                 restingPlace = card->getPosition();
                             })};
    for (const Case& c : cases) {
        // A drag onto a pile that takes the card, a click on the card, a click on the stock.
        for (Step step : {press(grab, c.mouse), dragTo(overTarget, 6, c.mouse)}) {
            plan.push_back(step);
        }
        plan.push_back(then([&, name = c.name](GameScene& table) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(card->getMoving()) << "the card was lifted";
            EXPECT_TRUE(table.getMovingCards().empty());
        }));
        for (Step step : {release(c.mouse), untilRest(), unchanged(c.name), press(grab, c.mouse),
                          release(c.mouse), untilRest(), unchanged(c.name), press(onStock, c.mouse),
                          release(c.mouse), untilRest(), unchanged(c.name)}) {
            plan.push_back(step);
        }
    }
    // The same drag with the left button of a real mouse moves the card: the aim was right.
    for (Step step : {press(grab), dragTo(overTarget, 6), release(), untilRest()}) {
        plan.push_back(step);
    }
    plan.push_back(then([&](GameScene& table) {
        EXPECT_EQ(card->getLine(), to);
        EXPECT_EQ(table.getHistoryCount(), moves + 1);
    }));
    EXPECT_EQ(play(kSeed, std::move(plan)), 0);
}

TEST_F(MouseWindowTest, ClosingTheWindowSuspendsTheAppBeforeTheRunEnds) {
    struct Case {
        const char* name;
        bool midDrag;
    };
    for (const Case c : {Case{"idle", false}, Case{"with a card held", true}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::deque<Step> plan = {untilRest()};
        if (c.midDrag) {
            auto grab = [](GameScene& table) { return centreOf(*table.getLines()[6].back()); };
            plan.push_back(press(grab));
            plan.push_back(dragTo([](GameScene&) { return Vec2(450, 300); }, 4));
            plan.push_back(then([](GameScene& table) {
                EXPECT_FALSE(table.getMovingCards().empty()) << "nothing held when closing";
            }));
        }
        EXPECT_EQ(play(kSeed, std::move(plan)), 0);
        EXPECT_EQ(lastRun.boundariesAfterClose, 0) << "frames ran on after the close";
        // Once, from the close itself: the host's end of run, logged before it tidies up,
        // finds the app already in the background.
        EXPECT_EQ(countLog("applicationDidEnterBackground"), 1);
        const std::ptrdiff_t background = firstLog("applicationDidEnterBackground");
        const std::ptrdiff_t end = firstLog("frames run");
        ASSERT_GE(background, 0);
        ASSERT_GE(end, 0);
        EXPECT_LT(background, end) << "the run ended before the app went to the background";
    }
}

// A window dragged to a new size during the deal sends a stream of size events; the table hears
// of at most one size a frame and ends up whole, laid out for the size the window settled on.
TEST_F(MouseWindowTest, AWindowResizedDuringTheDealRebuildsTheTableWithOneChangeAFrame) {
    constexpr int kNewWidth = 450;
    constexpr int kNewHeight = 800;
    const std::string report = "applicationScreenSizeChanged: (";
    int reportsBefore = 0;
    int mostInOneFrame = 0;
    auto pushSizeEvent = [this] {
        desktop_testing::pushWindowEvent(host->getWindow(), SDL_WINDOWEVENT_SIZE_CHANGED);
    };
    const int exitCode =
        play(kSeed, {then([&](GameScene&) {
                         // The deal has just begun.
                         SDL_SetWindowSize(host->getWindow(), 540, 960);
                         SDL_SetWindowSize(host->getWindow(), kNewWidth, kNewHeight);
                         for (int i = 0; i < 4; ++i) {
                             pushSizeEvent();
                         }
                         reportsBefore = countLog(report);
                     }),
                     [&](GameScene&) {
                         const int reports = countLog(report);
                         mostInOneFrame = std::max(mostInOneFrame, reports - reportsBefore);
                         reportsBefore = reports;
                         pushSizeEvent();
                         const engine::Size frame =
                             engine::Director::getInstance()->getOpenGLView()->getFrameSize();
                         return frame.equals(engine::Size(kNewWidth, kNewHeight));
                     },
                     untilRest(), then([&](GameScene& table) {
                         EXPECT_TRUE(desktop_testing::everyCardRestsInPlace(table));
                         const engine::Size visible =
                             engine::Director::getInstance()->getVisibleSize();
                         EXPECT_TRUE(visible.equals(engine::Size(kNewWidth, kNewHeight)))
                             << visible.width << " x " << visible.height;
                     })});
    EXPECT_EQ(exitCode, 0);
    EXPECT_LE(mostInOneFrame, 1);
    EXPECT_EQ(
        countLog(report + std::to_string(kNewWidth) + ", " + std::to_string(kNewHeight) + ")"), 1);
}

// The window draws only what changed, but a frame that is exposed (the window system lost what
// it showed) is drawn and shown whole, even when it had changes of its own.
TEST_F(MouseWindowTest, AnExposedFrameIsDrawnAndShownWhole) {
    auto grab = [](GameScene& table) { return centreOf(*table.getLines()[6].back()); };
    std::deque<Step> plan = {untilRest(), press(grab)};
    plan.push_back(then([this](GameScene&) {
        pushMotion(Mouse{}, pointerX + 30, pointerY + 40); // the held card moves: damage
        desktop_testing::pushWindowEvent(host->getWindow(), SDL_WINDOWEVENT_EXPOSED);
    }));
    plan.push_back(then([](GameScene& table) {
        EXPECT_FALSE(table.getMovingCards().empty());
        const engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->getFrameDamage().empty()) << "the exposed frame was drawn in part";
    }));
    plan.push_back(then([this](GameScene&) { pushButton(Mouse{}, false); }));
    EXPECT_EQ(play(kSeed, std::move(plan)), 0);
}

// A whole game by the player bot, its every touch a mouse gesture pushed into SDL's queue.
TEST_F(MouseWindowTest, TheBotWinsAWholeGameWithTheMouse) {
    AutoPlayer bot;
    const Mouse mouse;
    bot.setFinger([&](AutoPlayer::Phase phase, float x, float y) {
        // Surface pixels to window coordinates.
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(host->getWindow(), &windowWidth, &windowHeight);
        const engine::Size surface =
            engine::Director::getInstance()->getOpenGLView()->getFrameSize();
        const int wx = static_cast<int>(std::lround(x * windowWidth / surface.width));
        const int wy = static_cast<int>(std::lround(y * windowHeight / surface.height));
        switch (phase) {
        case AutoPlayer::Phase::Begin:
            pointerX = wx;
            pointerY = wy;
            pushButton(mouse, true);
            break;
        case AutoPlayer::Phase::Move:
            pushMotion(mouse, wx, wy);
            break;
        case AutoPlayer::Phase::End:
            if (wx != pointerX || wy != pointerY) {
                pushMotion(mouse, wx, wy);
            }
            pushButton(mouse, false);
            break;
        }
    });
    const int exitCode = play(kWinningSeed,
                              {[&](GameScene&) {
                                   bot.atFrameBoundary();
                                   return bot.isFinished();
                               },
                               then([&](GameScene& table) {
                                   EXPECT_EQ(bot.getOutcome(), AutoPlayer::Outcome::Won)
                                       << bot.resultLine();
                                   EXPECT_TRUE(table.isClear());
                                   EXPECT_TRUE(table.isInputLocked());
                                   for (const CardList& pile : table.getHomecells()) {
                                       EXPECT_EQ(pile.size(), 13u);
                                   }
                                   std::printf("%s after %zu moves chosen\n",
                                               bot.resultLine().c_str(), bot.getMoves().size());
                               })},
                              60 * 120);
    EXPECT_EQ(exitCode, 0);
}

} // namespace
