// The suspended game: the table written into the settings store as one record, and rebuilt from it
// when the next table is made (after the app's end, or after a screen-size change).
#include "app/GameLog.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "game/GameScene.h"
#include "store/SettingsKeys.h"
#include "store/SuspendedGame.h"

#include <array>
#include <string>
#include <vector>

namespace SK = SettingsKeys;

namespace {

// A game of fewer moves is not worth keeping when the app leaves.
constexpr int kKeptMoves = 6;

} // namespace

void GameScene::cleanSuspendedState() {
    SK::write(SK::existpause, false);
    SK::write(SK::pause, "");
    SK::flush();
}

std::string GameScene::convertCSVecToJsonString(const CardList& pile) const {
    std::vector<std::string> cards;
    cards.reserve(pile.size());
    for (const auto& card : pile) {
        cards.push_back(card->getJsonString());
    }
    return SuspendedGame::pileText(cards);
}

// The piles already hold every card's destination, and a card's side changes when its flip is
// asked for, so a table in the middle of its animations is written as it will come to rest.
void GameScene::saveSuspendedState(bool force) {
    if (getActionByTag(kWinPollActionTag) != nullptr) {
        // A win still waiting for its last card to land is recorded now: the app may end in the
        // background, and a forced save comes just before this table is replaced.
        recordWin();
        if (force) {
            stopActionByTag(kWinPollActionTag);
        }
    }
    if (!force && (historyCount < kKeptMoves || clear)) {
        return;
    }
    if (getChildren().empty()) {
        return;
    }
    std::array<std::string, kTableauCount> lineTexts;
    for (std::size_t i = 0; i < kTableauCount; ++i) {
        lineTexts[i] = convertCSVecToJsonString(lines[i]);
    }
    std::array<std::string, kHomecellCount> homecellTexts;
    for (std::size_t i = 0; i < kHomecellCount; ++i) {
        homecellTexts[i] = convertCSVecToJsonString(homecells[i]);
    }
    const std::string text = SuspendedGame::recordText(
        lineTexts, homecellTexts, convertCSVecToJsonString(deck), convertCSVecToJsonString(opened),
        sc_time, historyCount, draw3, clear);
    // The table rebuilt from this record counts the play time on from the record's time, so the
    // time played since the last touch goes into the total now, or never.
    SK::write(SK::alltime, SK::read(SK::alltime) + (sc_time - lastSavedTime));
    lastSavedTime = sc_time;
    SK::write(SK::existpause, true);
    SK::write(SK::pause, text);
    SK::flush();
}

CardSprite* GameScene::makeCardFromRecord(const SuspendedGame::CardRecord& record) {
    CardSprite* card = makeCardSprite(static_cast<Suit>(record.suit), record.val, record.side);
    if (!card) {
        return nullptr;
    }
    for (const auto& [k, v] : record.history) {
        card->pushHistory(k, v);
    }
    return card;
}

void GameScene::resumeFromPause() {
    SuspendedGame::ReadResult result = SuspendedGame::read(SK::read(SK::pause));
    // A record is used at most once, whatever becomes of it.
    cleanSuspendedState();
    if (!result.record) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "resumeFromPause: a new game is dealt, the suspended game is unsound: %s",
                         result.problem.c_str());
        dealstock();
        return;
    }
    if (!result.problem.empty()) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag, "resumeFromPause: %s",
                         result.problem.c_str());
    }
    const SuspendedGame::Record& record = *result.record;
    sc_time = record.sc_time;
    lastSavedTime = sc_time;
    historyCount = record.historyCount;
    draw3 = record.draw3;
    clear = record.clear;
    // The head-up display shows the resumed time and count now, not "0" until the timer's tick.
    timer(0);

    if (clear) {
        // A won game shows its result and no cards, and takes no more moves.
        inputLocked = true;
        setupResultBoard(false);
        congraLabel = preloadCongraLabel();
        if (congraLabel) {
            congraLabel->setOpacity(255);
        }
        return;
    }

    auto rebuild = [this](const SuspendedGame::PileRecord& cards, int line) {
        CardList& pile = *pileForLine(line);
        for (const SuspendedGame::CardRecord& cardRecord : cards) {
            CardSprite* card = makeCardFromRecord(cardRecord);
            if (!card) {
                continue;
            }
            card->setLine(line);
            pile.push_back(card);
        }
    };
    for (std::size_t i = 0; i < kTableauCount; ++i) {
        rebuild(record.lines[i], kFirstTableauLine + static_cast<int>(i));
    }
    for (std::size_t i = 0; i < kHomecellCount; ++i) {
        rebuild(record.homecells[i], kFirstHomecellLine + static_cast<int>(i));
    }
    rebuild(record.deck, kDeckLine);
    rebuild(record.opened, kOpenedLine);
    // These cards were never drawn in this table, so no draw gave them their fan slots.
    if (draw3) {
        restackWasteFan();
    }
    // Placed once every pile is whole: a tableau pile's spacing depends on all its cards.
    for (int line : kAllLines) {
        for (const auto& card : *pileForLine(line)) {
            card->setPosition(getCardPos(card));
        }
    }
    fixLongline(false);
}
