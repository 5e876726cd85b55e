#include "TablePlay.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlRenderer.h"

#include <algorithm>
#include <ostream>

namespace table_testing {
namespace {

// A foundation of `suit` ("d") from the ace up to `top`.
std::string run(const char* suit, int top) {
    std::string cards;
    for (int v = 1; v <= top; ++v) {
        cards += std::string(" ") + suit + std::to_string(v);
    }
    return cards;
}

// A tableau run of one suit from `top` down to the ace: "d12 ... d1".
std::string downFrom(const char* suit, int top) {
    std::string cards;
    for (int v = top; v >= 1; --v) {
        cards += std::string(" ") + suit + std::to_string(v);
    }
    return cards;
}

class AutoMoveTest : public PlayFixture {
protected:
    // A table in the given mode whose deal has finished animating and sounding.
    void freshTable(bool draw3, bool sound = true, bool automove = true) {
        restartWith(draw3, sound, automove);
        settle();
        takePlayedSounds();
    }
};

struct ChainCase {
    const char* name;
    std::string picture;
    std::string after;
    std::vector<std::string> sounds;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class ChainTest : public AutoMoveTest,
                  public ::testing::WithParamInterface<std::tuple<ChainCase, bool>> {};

// One sound per cycle, a step higher each time, the first after the delay and the others 0.24 s
// apart; with sound off the same cycles run in silence.
TEST_P(ChainTest, CyclesMoveTheSameCardsAndPlayRisingSounds) {
    const auto& [c, sound] = GetParam();
    freshTable(false, sound);
    setTable(c.picture);
    const int start = table->getHistoryCount();

    table->autoMoveToHomecell(0.37f);
    EXPECT_EQ(tableText(), c.after);
    EXPECT_EQ(table->getHistoryCount(), start + static_cast<int>(c.sounds.size()));

    std::vector<std::string> played;
    std::vector<float> times;
    for (int frame = 1; frame <= 6 * 60; ++frame) {
        step();
        for (const std::string& file : takeAutoMoveSounds()) {
            played.push_back(file);
            times.push_back(static_cast<float>(frame) * kFrame);
        }
    }
    if (!sound) {
        EXPECT_TRUE(played.empty());
        return;
    }
    EXPECT_EQ(played, c.sounds);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(times[i], 0.37f + 0.24f * static_cast<float>(i), kFrame + 1e-4f) << i;
    }
}

const std::string kPlayed154 = "pitch-shifted-button25_154.mp3";

INSTANTIATE_TEST_SUITE_P(
    Chains, ChainTest,
    ::testing::Combine(
        ::testing::Values(
            ChainCase{"ThreeCycles",
                      "0: d4 d3 d2 d1\n11: c1 c2\n13: s1\n",
                      "0: d4\n10: d1 d2 d3\n11: c1 c2\n13: s1\n",
                      {"button25.mp3", "pitch-shifted-button25_106.mp3",
                       "pitch-shifted-button25_112.mp3"}},
            ChainCase{"TwelveCycles",
                      "0:" + downFrom("d", 12) + "\n11:" + run("c", 13) + "\n13:" + run("s", 13) +
                          "\n",
                      "10:" + run("d", 12) + "\n11:" + run("c", 13) + "\n13:" + run("s", 13) + "\n",
                      {"button25.mp3", "pitch-shifted-button25_106.mp3",
                       "pitch-shifted-button25_112.mp3", "pitch-shifted-button25_118.mp3",
                       "pitch-shifted-button25_124.mp3", "pitch-shifted-button25_130.mp3",
                       "pitch-shifted-button25_136.mp3", "pitch-shifted-button25_142.mp3",
                       "pitch-shifted-button25_148.mp3", kPlayed154, kPlayed154, kPlayed154}}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "WithSound" : "Silent");
    });

// The aces among the seven top cards of a deal go home once the deal has settled, 2.205 s in.
TEST_F(AutoMoveTest, AnAceOfTheDealStartsHomeAt2205Milliseconds) {
    CardSprite* ace = nullptr;
    for (unsigned seed = 1; seed < 400 && ace == nullptr; ++seed) {
        GameScene::setDealSeed(seed);
        startScene();
        for (const CardList& pile : table->getHomecells()) {
            if (!pile.empty()) {
                ace = pile.front();
                break;
            }
        }
    }
    ASSERT_NE(ace, nullptr) << "no deal with an ace on top";
    // startScene stepped one frame.
    int frame = 1;
    auto stepTo = [&](float seconds) {
        for (; static_cast<float>(frame) * kFrame < seconds - 1e-4f; ++frame) {
            step();
        }
    };
    stepTo(2.0f);
    const engine::Vec2 dealt = ace->getPosition();
    stepTo(2.2f);
    EXPECT_EQ(ace->getPosition(), dealt);
    stepTo(2.205f + 3 * kFrame);
    EXPECT_NE(ace->getPosition(), dealt);
    stepTo(2.205f + 0.27f + 2 * kFrame);
    EXPECT_EQ(ace->getPosition(), table->getCardPos(ace));
}

const std::string kEndGame = "0: h12\n1: c13\nwaste: s11 d13 c11 h13 s12 d12\n"
                             "stock: [d11] [s13] [h11] [c12]\n10:" +
                             run("d", 10) + "\n11:" + run("c", 10) + "\n12:" + run("h", 10) +
                             "\n13:" + run("s", 10) + "\n";

// With every tableau card face up, draw-one draws, turns the waste over and sends cards home by
// itself until the game is won.
TEST_F(AutoMoveTest, DrawOneFinishesTheGameByItself) {
    freshTable(false);
    setTable(kEndGame);
    const int start = table->getHistoryCount();
    table->autoMoveToHomecell(0.37f);
    EXPECT_TRUE(table->isClear());
    EXPECT_EQ(tableText(), "10:" + run("d", 13) + "\n11:" + run("c", 13) + "\n12:" + run("h", 13) +
                               "\n13:" + run("s", 13) + "\n");
    // 12 cards home, 12 draws and one turn of the waste.
    EXPECT_EQ(table->getHistoryCount(), start + 25);
}

TEST_F(AutoMoveTest, DrawThreeStopsWhenNoTableauTopIsSafe) {
    freshTable(true);
    setTable(kEndGame);
    const std::string before = tableText();
    const int start = table->getHistoryCount();
    table->autoMoveToHomecell(0.37f);
    EXPECT_EQ(tableText(), before);
    EXPECT_EQ(table->getHistoryCount(), start);
    EXPECT_FALSE(table->isClear());
}

// A damaged table (a resumed record missing the clubs) whose stock can never go home: the draws
// stop after a few passes instead of going round for ever.
TEST_F(AutoMoveTest, DrawsStopWhenNoPassCanSendACardHome) {
    freshTable(false);
    setTable("stock: [d5] [h5]\n10:" + run("d", 4) + "\n12:" + run("h", 4) + "\n13:" + run("s", 4) +
             "\n");
    const int start = table->getHistoryCount();
    table->autoMoveToHomecell(0.37f);
    EXPECT_GT(table->getHistoryCount(), start + 3) << "it drew and turned the waste";
    EXPECT_FALSE(table->isClear());
    EXPECT_EQ(table->getDeck().size() + table->getOpened().size(), 2u);
}

// With automatic moves off the piles are still re-spaced after a move: a long, compressed pile
// spreads out again once cards leave it.
TEST_F(AutoMoveTest, WithAutomaticMovesOffAPileThatShrinksIsSpreadAgain) {
    freshTable(false, true, false);
    setTable("0: s1 h1 c2 d2 s3 h3 c4 d4 s5 h5 c6 d6 s7 h7 c8 h13 c12 d11\n");
    const float compressed = card("c2")->getPosition().y;
    drag(card("h13"), dropPointFor(1));
    settle();
    ASSERT_EQ(table->getLines()[1].size(), 3u);
    EXPECT_LT(card("c2")->getPosition().y, compressed);
    for (const auto& c : table->getLines()[0]) {
        EXPECT_EQ(c->getPosition(), table->getCardPos(c)) << codeOf(c);
    }
}

struct WinCase {
    const char* name;
    bool automove;
    int deckpos;
};

// Test names and failure messages show the case by its name.
void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class WinTest : public AutoMoveTest, public ::testing::WithParamInterface<WinCase> {};

// The last card is put home by hand (with automatic moves off too): the table locks and drops the
// suspended game at once, records the win once the card has landed, then celebrates and flies
// the cards off, kings first, towards the middle of the screen.
TEST_P(WinTest, TheLastCardHomeWinsOnceAndFliesTheCardsOffKingsFirst) {
    const WinCase& c = GetParam();
    SettingsKeys::write(SettingsKeys::deckpos, c.deckpos);
    freshTable(false, true, c.automove);
    SettingsKeys::write(SettingsKeys::existpause, true);
    SettingsKeys::write(SettingsKeys::pause, "{}");
    setTable("0: h13\n10:" + run("d", 13) + "\n11:" + run("c", 13) + "\n12:" + run("h", 12) +
             "\n13:" + run("s", 13) + "\n");
    CardSprite* last = card("h13");
    tap(last);
    ASSERT_TRUE(table->isClear());
    EXPECT_TRUE(table->isInputLocked());
    EXPECT_FALSE(SettingsKeys::read(SettingsKeys::existpause));
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::pause), "");

    // Locked: no card can be picked up and undo does nothing.
    const int moves = table->getHistoryCount();
    engine::RefPtr<engine::Touch> touch(new engine::Touch());
    touch->release();
    touch->setTouchInfo(9, pointOn(card("s13")), pointOn(card("s13")));
    EXPECT_FALSE(table->onTouchBegan(touch, nullptr));
    table->undo();
    EXPECT_EQ(table->getHistoryCount(), moves);

    engine::Label* label = nullptr;
    for (engine::Node* node : table->getChildren()) {
        if (auto* l = dynamic_cast<engine::Label*>(node);
            l && l->getString() == "Congratulation!") {
            label = l;
        }
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLocalZOrder(), GameScene::kCongraLabelZ);
    EXPECT_EQ(label->getOpacity(), 0);

    // The win is recorded only when the last card has landed.
    while (last->getMoving()) {
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::wincount, false), 0);
        step();
    }
    stepFor(0.1f);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::wincount, false), 1);
    std::vector<std::string> sounds = takePlayedSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "decide18.mp3"), sounds.end());
    const bool burst = std::any_of(
        table->getChildren().begin(), table->getChildren().end(), [&](engine::Node* node) {
            return dynamic_cast<engine::ParticleSystem*>(node) != nullptr &&
                   node->getPosition() == label->getPosition();
        });
    EXPECT_TRUE(burst);
    stepFor(0.6f);
    EXPECT_EQ(label->getOpacity(), 255);

    // Every card flies off, in order: lifted above the table when its flight starts.
    std::vector<CardSprite*> cards;
    for (engine::Node* node : table->getChildren()) {
        if (auto* c = dynamic_cast<CardSprite*>(node); c && c->getVal() > 0) {
            cards.push_back(c);
        }
    }
    ASSERT_EQ(cards.size(), 52u);
    std::vector<std::string> order;
    for (int frame = 0; frame < 25 * 60 && order.size() < 52; ++frame) {
        step();
        for (CardSprite* c : cards) {
            const std::string code = codeOf(c, false);
            if (c->getLocalZOrder() > GameScene::kMovingCardZ &&
                std::find(order.begin(), order.end(), code) == order.end()) {
                EXPECT_EQ(c->getLocalZOrder(), c->getVal() - c->getSuit() + 9) << code;
                order.push_back(code);
            }
        }
    }
    std::vector<std::string> expected;
    for (int v = 13; v >= 1; --v) {
        for (const char* suit : {"d", "c", "h", "s"}) {
            expected.push_back(suit + std::to_string(v));
        }
    }
    EXPECT_EQ(order, expected);
    stepFor(1.5f);

    const float w = kWidth;
    const float dir = c.deckpos == 0 ? 1.0f : -1.0f;
    for (CardSprite* card : cards) {
        const float home = table->getLinePos(homecellFor(card->getSuit())).x;
        const float away = (card->getPositionX() - home) * dir;
        EXPECT_EQ(card->getParent(), table) << codeOf(card);
        EXPECT_FLOAT_EQ(card->getPositionY(), 112) << codeOf(card);
        EXPECT_GE(away, 0.1f * w - 0.01f) << codeOf(card);
        EXPECT_LT(away, 0.34f * w + 0.01f) << codeOf(card);
        EXPECT_EQ(card->getOpacity(), 0) << codeOf(card);
    }
    for (const CardList& pile : table->getHomecells()) {
        EXPECT_TRUE(pile.empty());
    }
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::wincount, false), 1);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::playcount, false), 1);
}

INSTANTIATE_TEST_SUITE_P(Wins, WinTest,
                         ::testing::Values(WinCase{"AutomaticMovesOnStockRight", true, 0},
                                           WinCase{"ByHandStockLeft", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LabelFitCase {
    const char* name;
    float frameWidth, frameHeight;
    bool ownSize; // the label keeps scale 1
};

void PrintTo(const LabelFitCase& c, std::ostream* os) {
    *os << c.name;
}

class CongraLabelFitTest : public AutoMoveTest,
                           public ::testing::WithParamInterface<LabelFitCase> {};

// The win's label keeps 24 units free on each side of a narrow screen for the whole celebration,
// by a uniform scale that leaves its font, size and colours alone; a screen 720 units wide shows
// it at its own size.
TEST_P(CongraLabelFitTest, TheLabelFitsTheVisibleWidthThroughTheCelebration) {
    const LabelFitCase& c = GetParam();
    // As the application sets the view: 720 units by the screen's height, fixed height.
    view->setFrameSize(c.frameWidth, c.frameHeight);
    view->setDesignResolutionSize(720, std::min(c.frameHeight, 1280.0f),
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
    freshTable(false);
    const float w = director().getVisibleSize().width;
    ASSERT_FLOAT_EQ(w, c.frameWidth);

    setTable("0: h13\n10:" + run("d", 13) + "\n11:" + run("c", 13) + "\n12:" + run("h", 12) +
             "\n13:" + run("s", 13) + "\n");
    table->autoMoveToHomecell(0.37f);
    ASSERT_TRUE(table->isClear());
    engine::Label* label = nullptr;
    for (engine::Node* node : table->getChildren()) {
        if (auto* l = dynamic_cast<engine::Label*>(node);
            l && l->getString() == "Congratulation!") {
            label = l;
        }
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontSize(), 83);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(251, 236, 53, 255));
    EXPECT_EQ(label->getScaleX(), label->getScaleY());

    bool shown = false;
    for (int frame = 0; frame < 25 * 60; ++frame) {
        step();
        const engine::Rect box = label->getBoundingBox();
        ASSERT_GE(box.getMinX(), 24 - 0.01f) << "frame " << frame;
        ASSERT_LE(box.getMaxX(), w - 24 + 0.01f) << "frame " << frame;
        if (c.ownSize) {
            ASSERT_EQ(label->getScale(), 1.0f) << "frame " << frame;
        }
        shown = shown || label->getOpacity() == 255;
    }
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Screens, CongraLabelFitTest,
                         ::testing::Values(LabelFitCase{"Narrow530", 530, 942, false},
                                           LabelFitCase{"Wide720", 720, 1280, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The win drawn as a window draws it: every frame that changed, by the software renderer. To keep
// the test quick the frames are drawn from the last card's flight on; those are the ones that
// leave the final picture.
class DrawnWinTest : public AutoMoveTest {
protected:
    void SetUp() override {
        AutoMoveTest::SetUp();
        renderer = engine::sdl::SdlRenderer::createHeadless(static_cast<int>(kWidth),
                                                            static_cast<int>(kHeight));
        ASSERT_TRUE(renderer);
    }
    void TearDown() override {
        director().setRenderer(nullptr);
        AutoMoveTest::TearDown();
        renderer.reset();
    }
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
};

// Once every card has flown off and faded out, no shadow is left on the felt: hiding both shadow
// layers changes no pixel of the frame.
TEST_F(DrawnWinTest, NoShadowStaysOnTheFeltAfterTheFlyOff) {
    freshTable(false);
    setTable("0: h13\n10:" + run("d", 13) + "\n11:" + run("c", 13) + "\n12:" + run("h", 12) +
             "\n13:" + run("s", 13) + "\n");
    CardSprite* lastToFly = card("s1");
    table->autoMoveToHomecell(0.37f);
    ASSERT_TRUE(table->isClear());
    std::vector<CardSprite*> cards;
    std::vector<ShadowRenderTexture*> shadows;
    for (engine::Node* node : table->getChildren()) {
        if (auto* c = dynamic_cast<CardSprite*>(node); c && c->getVal() > 0) {
            cards.push_back(c);
        }
        if (auto* shadow = dynamic_cast<ShadowRenderTexture*>(node)) {
            shadows.push_back(shadow);
        }
    }
    ASSERT_EQ(cards.size(), 52u);
    ASSERT_EQ(shadows.size(), 2u);
    auto flying = [&] {
        return std::any_of(cards.begin(), cards.end(), [](const CardSprite* c) {
            return c->getOpacity() > 0 || c->getNumberOfRunningActions() > 0;
        });
    };
    auto sparkling = [&] {
        return std::any_of(table->getChildren().begin(), table->getChildren().end(),
                           [](engine::Node* node) {
                               return dynamic_cast<engine::ParticleSystem*>(node) != nullptr;
                           });
    };
    for (int frame = 0; frame < 30 * 60 && lastToFly->getLocalZOrder() <= GameScene::kMovingCardZ;
         ++frame) {
        step();
    }
    ASSERT_GT(lastToFly->getLocalZOrder(), GameScene::kMovingCardZ);
    director().setRenderer(renderer.get());
    for (int frame = 0; frame < 10 * 60 && (flying() || sparkling()); ++frame) {
        step();
    }
    ASSERT_FALSE(flying());
    ASSERT_FALSE(sparkling());
    step();
    const engine::Image felt = renderer->readPixels();

    for (ShadowRenderTexture* shadow : shadows) {
        shadow->setVisible(false);
    }
    director().drawScene();
    const engine::Image bare = renderer->readPixels();
    ASSERT_EQ(felt.width, bare.width);
    ASSERT_EQ(felt.height, bare.height);
    int differing = 0;
    int left = felt.width, right = -1, top = felt.height, bottom = -1;
    for (int y = 0; y < felt.height; ++y) {
        for (int x = 0; x < felt.width; ++x) {
            if (felt.pixelAt(x, y) != bare.pixelAt(x, y)) {
                ++differing;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "shaded pixels from (" << left << ", " << top << ") to (" << right
                            << ", " << bottom << "), y down";
}

} // namespace
} // namespace table_testing
