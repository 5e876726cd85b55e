// Statistics: the total play time, a new game, and the record of a won game.
#include "ads/AdManager.h"
#include "engine/app/Director.h"
#include "engine/nodes/Scene.h"
#include "game/GameScene.h"
#include "platform/DeviceUtil.h"
#include "store/SettingsKeys.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace SK = SettingsKeys;

namespace {

// A game of fewer moves that is abandoned does not count as played.
constexpr int kCountedMoves = 6;

// Counts read from the store are never negative (SettingsKeys sees to it), but may stand at
// INT_MAX: a sum of counts stays there rather than wrapping.
int addCounts(int a, int b) {
    const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, INT_MAX));
}

// The average time after one more win. In single precision; only stored times far beyond any
// real game overflow there, and they are averaged in double, whose result cannot exceed the
// larger of the two times.
float averageTime(float ave, int wins, int won, float t) {
    const float average = (ave * static_cast<float>(wins) + t) / static_cast<float>(won);
    if (std::isfinite(average)) {
        return average;
    }
    const double wide = (double{ave} * wins + double{t}) / won;
    return static_cast<float>(std::min(wide, double{std::max(ave, t)}));
}

} // namespace

void GameScene::savePlaytime() {
    SK::write(SK::alltime, SK::read(SK::alltime) + (sc_time - lastSavedTime));
    SK::flush();
    lastSavedTime = sc_time;
}

void GameScene::startNewGame() {
    if (historyCount >= kCountedMoves && !clear) {
        SK::write(SK::playcount, draw3, addCounts(SK::read(SK::playcount, draw3), 1));
        SK::flush();
    }
    savePlaytime();
    // A record left from an earlier trip to the background would otherwise be resumed by the new
    // scene in place of the new game.
    cleanSuspendedState();

    // Nothing of this table may act before the new scene takes over at the next frame.
    inputLocked = true;
    unscheduleAllCallbacks();
    stopAllActions();
    removeAllChildren();
    // The children are gone; keep no pointer to them.
    movingShadowLayer = nullptr;
    shadowLayer = nullptr;
    moveLabel = nullptr;
    timeLabel = nullptr;
    moveIcon = nullptr;
    timeIcon = nullptr;
    congraLabel = nullptr;

    AdManager::getInstance()->showInterstitialIfReady();
    engine::Director::getInstance()->replaceScene(createScene(bottomMargin));
}

void GameScene::saveScore() {
    const int hc = historyCount;
    const float t = sc_time;
    const int plays = SK::read(SK::playcount, draw3);
    const int wins = SK::read(SK::wincount, draw3);
    const float best = SK::read(SK::besttime, draw3);
    const float ave = SK::read(SK::avetime, draw3);
    const int total = SK::read(SK::totalmove, draw3);
    const int bestMoves = SK::read(SK::bestmove, draw3);

    // At least 1: wins is never negative.
    const int won = addCounts(wins, 1);
    const int totalMoves = addCounts(total, hc);
    SK::write(SK::playcount, draw3, addCounts(plays, 1));
    SK::write(SK::wincount, draw3, won);
    SK::write(SK::totalmove, draw3, totalMoves);
    SK::write(SK::avemove, draw3, totalMoves / won);
    if (t < best) {
        SK::write(SK::besttime, draw3, t);
    }
    if (hc < bestMoves) {
        SK::write(SK::bestmove, draw3, hc);
    }
    SK::write(SK::avetime, draw3, averageTime(ave, wins, won, t));
    SK::flush();
    savePlaytime();

    // Every third win from the ninth on.
    if (wins >= 8 && won % 3 == 0) {
        DeviceUtil::showStoreReviewController();
    }
}

// Entry point of the result board, which the result window shows; until that window exists the
// win ends with the cards flown off and no board.
void GameScene::setupResultBoard(bool /*fade*/) {}

// Entry point of the statistics popup, which comes with the popup list window's rows.
void GameScene::showStatisticsWindow() {}

// Entry point of the confirmation popup that resets the statistics of the next game's mode.
void GameScene::showAskScoreResetWindow() {
    closeMenuDisplay();
}

void GameScene::resetScore() {}
