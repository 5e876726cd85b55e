// Statistics: the total play time, a new game, the record of a won game, the result board, the
// statistics popup and the reset of one mode.
#include "ads/AdManager.h"
#include "app/GameLog.h"
#include "app/LocalizedString.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"
#include "game/GameScene.h"
#include "platform/DeviceUtil.h"
#include "store/SettingsKeys.h"
#include "ui/ResultWindow.h"
#include "ui/TableWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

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

constexpr int kRowFontSize = 31;
constexpr float kResultFadeSeconds = 2.9f;
constexpr float kResultSideMargin = 0.21f;
constexpr float kYesNoBlinkSeconds = 1.0f;

// Whole seconds of a time; a time edited beyond any real game stops at INT_MAX rather than
// overflowing the conversion.
int wholeSeconds(float seconds) {
    if (!(seconds > 0.0f)) {
        return 0;
    }
    if (seconds >= 2147483648.0f) {
        return INT_MAX;
    }
    return static_cast<int>(seconds);
}

// A game's time as minutes and seconds: "1:40"; 5999 s (no game won) is "99:59".
std::string gameTimeText(float seconds) {
    const int whole = wholeSeconds(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// The total play time as hours, minutes and seconds: "1:02:05".
std::string totalTimeText(float seconds) {
    const int whole = wholeSeconds(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", whole / 3600, (whole / 60) % 60, whole % 60);
    return text;
}

std::string countText(int count) {
    return std::to_string(count);
}

// The localized name of a draw mode.
std::string modeName(bool draw3) {
    return LocalizedString(draw3 ? "dif3" : "dif1", nullptr);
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

void GameScene::setupResultBoard(bool fade) {
    // Written by saveScore when the game was won; absent only if the store lost them.
    const float bestTime = SK::read(SK::besttime, draw3, 0.0f);
    const int bestMoves = SK::read(SK::bestmove, draw3, 0);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    ResultWindow* board = ResultWindow::create(visible.width, 0.8f * visible.height);
    if (board == nullptr) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "GameScene: cannot make the result board");
        return;
    }
    board->setSideMargin(kResultSideMargin);
    board->setPosition(0.5f * visible.width, 0.37f * visible.height);
    board->addTextCell(LocalizedString("r_time", nullptr), gameTimeText(sc_time), fontFile,
                       kRowFontSize);
    board->addTextCell(LocalizedString("r_btime", nullptr), gameTimeText(bestTime), fontFile,
                       kRowFontSize);
    board->addTextCell(LocalizedString("r_move", nullptr), countText(historyCount), fontFile,
                       kRowFontSize);
    board->addTextCell(LocalizedString("r_bmove", nullptr), countText(bestMoves), fontFile,
                       kRowFontSize);
    // An equalled record shows the star as well as a new one.
    if (wholeSeconds(bestTime) == wholeSeconds(sc_time)) {
        board->getStarRows().insert(1);
    }
    if (bestMoves == historyCount) {
        board->getStarRows().insert(3);
    }
    board->setContentHeightAutomatically();
    addChild(board, kResultBoardZ);

    if (fade && board->getTableView() && board->getTableView()->getContainer()) {
        for (engine::Node* cell : board->getTableView()->getContainer()->getChildren()) {
            cell->setOpacity(0);
            cell->runAction(engine::FadeIn::create(kResultFadeSeconds));
        }
    }
}

void GameScene::showStatisticsWindow() {
    // The mode of the next game, which the player is about to play.
    const bool mode = SK::read(SK::draw3);
    const int plays = SK::read(SK::playcount, mode);
    const int wins = SK::read(SK::wincount, mode);
    const float bestTime = SK::read(SK::besttime, mode);
    const float aveTime = SK::read(SK::avetime, mode);
    const int totalMoves = SK::read(SK::totalmove, mode);
    const int bestMoves = SK::read(SK::bestmove, mode);
    // The part of this game not yet added counts too.
    const float allTime = SK::read(SK::alltime) + (sc_time - lastSavedTime);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    TableWindow* window = TableWindow::create(0.62f * visible.width, 0.46f * visible.height);
    if (window == nullptr) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "GameScene: cannot make the statistics popup");
        return;
    }
    window->setPosition(0.5f * visible.width, 0.5f * visible.height);

    auto localized = [](const char* key) { return LocalizedString(key, nullptr); };
    window->addTextCell("*" + modeName(mode), fontFile, kRowFontSize);
    std::string ratio = "0";
    if (plays > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f",
                      static_cast<double>(wins) / static_cast<double>(plays));
        ratio = text;
    }
    const std::string average = localized("heikin");
    const struct {
        std::string label;
        std::string value;
    } rows[] = {
        {localized("playcount"), countText(plays)},
        {localized("win"), countText(wins)},
        {localized("winper"), ratio},
        {localized("r_btime"), gameTimeText(bestTime)},
        {average + localized("r_time"), gameTimeText(aveTime)},
        {localized("r_bmove"), countText(bestMoves)},
        {average + localized("r_move"), wins > 0 ? countText(totalMoves / wins) : "0"},
        {localized("alltime"), totalTimeText(allTime)},
    };
    for (const auto& row : rows) {
        window->addTextCell(row.label, row.value, fontFile, kRowFontSize);
    }
    addChild(window, kPopupZ, kPopupTag);
    window->fadein_animation();
}

void GameScene::showAskScoreResetWindow() {
    closeMenuDisplay();
    const bool mode = SK::read(SK::draw3);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    TableWindow* window = TableWindow::create(480, 0.2f * visible.height);
    if (window == nullptr) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "GameScene: cannot make the reset question");
        return;
    }
    window->setPosition(0.5f * visible.width, 0.38f * visible.height);
    window->addTextCell(std::string(LocalizedString("resetsuruka", nullptr)) + "\n ",
                        "\n(" + modeName(mode) + ")", fontFile, kRowFontSize);
    window->addYesNoCell([this](engine::MenuItem*) { resetScore(); },
                         [this](engine::MenuItem*) { closeMenuDisplay(); });
    // The answers blink until one is tapped.
    if (engine::Node* answers = window->getMainNode(window->getNumberOfRows() - 1)) {
        for (engine::Node* menu : answers->getChildren()) {
            menu->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::FadeOut::create(kYesNoBlinkSeconds),
                                         engine::FadeIn::create(kYesNoBlinkSeconds))));
        }
    }
    window->setContentHeightAutomatically();
    addChild(window, kPopupZ, kPopupTag);
    window->fadein_animation();
}

void GameScene::resetScore() {
    const bool mode = SK::read(SK::draw3);
    SK::write(SK::playcount, mode, 0);
    SK::write(SK::wincount, mode, 0);
    SK::write(SK::totalmove, mode, 0);
    SK::write(SK::avemove, mode, 0);
    SK::write(SK::besttime, mode, SK::besttime.defaultValue);
    SK::write(SK::bestmove, mode, SK::bestmove.defaultValue);
    SK::write(SK::avetime, mode, SK::avetime.defaultValue);
    SK::flush();
    closeMenuDisplay();
}
