#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "game/CardSprite.h"
#include "game/Lines.h"
#include "ui/TableWindowDelegate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Event;
class Label;
class Scene;
class Sprite;
} // namespace engine

class ShadowRenderTexture;
class TableWindow;
namespace SuspendedGame {
struct CardRecord;
} // namespace SuspendedGame

// A pile of cards; each entry holds one reference to its card. First = bottom card.
using CardList = std::vector<engine::RefPtr<CardSprite>>;

// The playing table: one layer that owns the piles, the counters, the head-up display and the
// menu bar. Everything runs on the engine's main thread, in touch handlers, actions and the
// 0.1-second timer. There is no reset: a new game or a new screen size is a new scene.
//
// The piles are named by their numbers everywhere (game/Lines.h).
//
// The operations are split into files by concern: GameScene.cpp (creation, layout, HUD),
// GameSceneRules.cpp, GameSceneDeal.cpp, GameSceneTouch.cpp, GameSceneUndo.cpp,
// GameSceneAutoMove.cpp (automatic moves and the win), GameSceneSuspend.cpp (the suspended game),
// GameSceneStatistics.cpp, GameSceneMenu.cpp.
class GameScene : public engine::Layer, public TableWindowDelegate {
public:
    // Node tags of the scene's children.
    static constexpr int kBackgroundTag = 10;
    static constexpr int kPileFrameTag = 11;
    static constexpr int kStockTapAreaTag = 12;
    static constexpr int kCardTag = 13;
    static constexpr int kMenuPanelTag = 14;
    static constexpr int kPopupTag = 15;
    static constexpr int kDeckButtonTag = 16;
    static constexpr int kWinPollActionTag = 999;

    // Z-orders of the scene's children.
    static constexpr int kBackgroundZ = 0;
    static constexpr int kPileFrameZ = 1;
    static constexpr int kResultBoardZ = 2;
    static constexpr int kShadowZ = 3;
    static constexpr int kRestingCardZ = 4;
    static constexpr int kMovingShadowZ = 5;
    static constexpr int kMovingCardZ = 6;
    static constexpr int kHudZ = 10001;
    static constexpr int kCongraLabelZ = 10003;
    static constexpr int kMenuPanelZ = 10004;
    static constexpr int kMenuBarZ = 10005;
    static constexpr int kDeckButtonZ = 10006;
    static constexpr int kPopupZ = 10007;

    // The sounds of the cycles of automatic moves, one step higher per cycle; the scene preloads
    // them in this order.
    static constexpr std::array<const char*, 10> autoMoveSounds = {
        "button25.mp3",
        "pitch-shifted-button25_106.mp3",
        "pitch-shifted-button25_112.mp3",
        "pitch-shifted-button25_118.mp3",
        "pitch-shifted-button25_124.mp3",
        "pitch-shifted-button25_130.mp3",
        "pitch-shifted-button25_136.mp3",
        "pitch-shifted-button25_142.mp3",
        "pitch-shifted-button25_148.mp3",
        "pitch-shifted-button25_154.mp3",
    };

    // A new autoreleased table leaving `bottom` scene units free at the foot of the screen; null
    // when the layer cannot be initialised.
    static GameScene* create(float bottom);
    // A new engine scene holding a new table.
    static engine::Scene* createScene(float bottom);
    // The table among the direct children of `scene`, or null; not owned.
    static GameScene* findIn(engine::Scene* scene);
    // The table of the director's running scene, or null; not owned.
    static GameScene* running();
    ~GameScene() override;

    // The top inset of the screen's cut-out; one value for the whole program.
    static float safeAreaTop;
    // Whether the current touch on the deck button has turned into a drag.
    static bool deckButtonDragging;
    // Deals of the tables created from now on shuffle with this seed instead of the time (the
    // desktop's --seed, tests); nullopt restores the time.
    static void setDealSeed(std::optional<unsigned> seed);

    // TableWindowDelegate: a tapped row of the settings popup.
    void selectRowAtIndex(TableWindow* window, long row) override;

    // Rules (GameSceneRules.cpp)
    void replaceCard(CardSprite* card, int line, int historyKey);
    CardSprite* getNextCard(CardSprite* card);
    bool chkCanStartMove(CardSprite* card);
    bool chkCanMoveTo(const CardSprite* card, int line);
    bool shouldIgotohomecell(const CardSprite* card);
    int autoTarget(const CardSprite* card, long count);
    int manualTarget(const CardSprite* card);
    void fixLongline(bool animate);
    // The pile numbered `line`, or null for a number that names no pile.
    CardList* pileForLine(int line);

    // Deal and stock (GameSceneDeal.cpp)
    CardSprite* makeCardSprite(Suit suit, int val, bool side);
    // Puts the resting cards of pile `line` into drawing order: each above the ones below it.
    void orderRestingCards(int line);
    void dealstock();
    void deckTapped(float delay);
    // Gives the waste's cards the draw-three fan slots of their order: the top card 0, the one
    // below it 1, all others 2. Returns the cards whose slot changed (not owned).
    std::vector<CardSprite*> restackWasteFan();
    void showDeckbutton();
    int changeDeckPos();

    // Touch (GameSceneTouch.cpp)
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // The picked-up cards go back to their places, as a drop with no target would.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Undo (GameSceneUndo.cpp)
    void undo();

    // Automatic moves and the win (GameSceneAutoMove.cpp)
    void autoMoveToHomecell(float delay);
    void gameClearCheck();
    // Records the win in the statistics once, whichever comes first: the last card landing or
    // the app leaving while it flies.
    void recordWin();
    void doClearEffect();
    void runClearAction(CardSprite* card, float delay);
    engine::Label* preloadCongraLabel();

    // Creation, layout and HUD (GameScene.cpp)
    void initializePositionVariables();
    engine::Sprite* showBackground();
    void setUI();
    void setupWakuTexture();
    void timer(float dt);
    // How many of the timer's coming calls, receiving `passed`, leave the head-up display as it
    // shows: the host sleeps through those.
    std::size_t quietTimerCalls(std::span<const float> passed) const;
    void onScreenSizeChanged();
    engine::Vec2 getCardPos(CardSprite* card);
    engine::Vec2 getLinePos(int line);
    void moveCardToitsPos(CardSprite* card, float delay);

    // Suspended game (GameSceneSuspend.cpp)
    void saveSuspendedState(bool force);
    void resumeFromPause();
    void cleanSuspendedState();
    // The record's pile array of `pile`: "[]", or the cards' records bottom card first.
    std::string convertCSVecToJsonString(const CardList& pile) const;
    // A card made from its record and put on the table (with its history), in no pile yet; null
    // when it cannot be made. Retained by the scene graph.
    CardSprite* makeCardFromRecord(const SuspendedGame::CardRecord& record);

    // Statistics (GameSceneStatistics.cpp)
    void savePlaytime();
    void startNewGame();
    void saveScore();
    // The board of the finished game's figures; `fade` lets its rows fade in.
    void setupResultBoard(bool fade);
    // Menu button 4: the statistics popup of the next game's mode.
    void showStatisticsWindow();
    // Settings row "s_reset": asks before resetting the next game's mode's statistics.
    void showAskScoreResetWindow();
    // The "yes" of that question: the next game's mode's statistics back to none won; "alltime"
    // and the other mode stay.
    void resetScore();

    // Menu bar (GameSceneMenu.cpp)
    void createManu();
    // The callback of the six buttons: handles the tapped button's tag.
    void menu_func(engine::Ref* sender);
    void handleMenuItem(int id);
    void closeMenuDisplay();
    // Button 1: slides the panel of the four other buttons open or closed.
    void toggleMenuPanel();
    // The popups of buttons 2, 3 and 5: new game, themes, settings (the statistics popup of
    // button 4 is with the statistics).
    void showNewGameWindow();
    void showThemeWindow();
    void showSettingsWindow();
    // The theme popup's radio items: the tapped item's tag is the picture's number.
    void changeBackground(engine::Ref* item);
    void changeCardStyle(engine::Ref* item);
    // The short notice that a change of the draw mode waits for the next game.
    void showAfterChangeDifLabel();

    // No card of any pile moves, turns or has an action pending (a move, a flip or an automatic
    // move still to start): what the player bot, the tests and the benchmarks wait for.
    bool isAtRest() const;

    // Read access for the host's player bot, tests and benchmarks.
    const std::array<CardList, kTableauCount>& getLines() const { return lines; }
    const std::array<CardList, kHomecellCount>& getHomecells() const { return homecells; }
    const CardList& getDeck() const { return deck; }
    const CardList& getOpened() const { return opened; }
    const CardList& getMovingCards() const { return movingCards; }
    int getHistoryCount() const { return historyCount; }
    float getPlayTime() const { return sc_time; }
    bool isDraw3() const { return draw3; }
    bool isAutoMove() const { return enableautomove; }
    bool isClear() const { return clear; }
    // The panel of the four popup buttons is open.
    bool isMenuUp() const { return menuUp; }
    bool isInputLocked() const { return inputLocked; }
    float getCardScale() const { return cardScale; }
    float getFaceUpOffset() const { return faceUpOffset; }
    engine::Label* getTimeLabel() const { return timeLabel; }
    engine::Label* getMoveLabel() const { return moveLabel; }

protected:
    GameScene() = default;
    virtual bool init(float bottom);

private:
    // Layout values, computed by initializePositionVariables.
    float cardScale = 0;
    float lineSpacing = 0;
    float faceUpOffset = 0;
    engine::Vec2 topLeftPos;
    engine::Vec2 topRightPos;
    engine::Vec2 lineTopPos;
    std::string fontFile;
    float bottomMargin = 0;
    bool showscore = true;
    bool showtime = true;
    bool enableautomove = true;
    bool enablesound = true;
    bool draw3 = false;
    float sc_time = 0;
    std::int32_t historyCount = 0;
    std::array<CardList, kTableauCount> lines;
    std::array<CardList, kHomecellCount> homecells;
    CardList deck;
    CardList opened;
    // The cards picked up by the current or last touch: the touched card first.
    CardList movingCards;
    ShadowRenderTexture* movingShadowLayer = nullptr; // retained by the scene graph
    ShadowRenderTexture* shadowLayer = nullptr;       // retained by the scene graph
    float touchStartTime = 0;
    // The finger the table's listener claimed last; it holds the table while still claimed.
    engine::RefPtr<engine::Touch> heldTouch;
    float lastSavedTime = 0;
    bool menuUp = false;
    bool inputLocked = false;
    bool clear = false;
    bool winRecorded = false;
    std::int32_t lastMenuItem = 0;
    engine::Label* moveLabel = nullptr;   // retained by the scene graph
    engine::Label* timeLabel = nullptr;   // retained by the scene graph
    engine::Sprite* moveIcon = nullptr;   // retained by the scene graph
    engine::Sprite* timeIcon = nullptr;   // retained by the scene graph
    engine::Label* congraLabel = nullptr; // retained by the scene graph; null until the win
};
