// The suspended game: the record in the settings store that lets a game survive the app's end.
#include "game/GameScene.h"
#include "store/SettingsKeys.h"

namespace SK = SettingsKeys;

void GameScene::cleanSuspendedState() {
    SK::write(SK::existpause, false);
    SK::write(SK::pause, "");
    SK::flush();
}

// Entry point of the record's writer; until the suspended game is kept, nothing is stored.
void GameScene::saveSuspendedState(bool /*force*/) {}

// Entry point of the record's reader; until it exists a stale record is cleared and a new game
// dealt, so the table is never left empty.
void GameScene::resumeFromPause() {
    cleanSuspendedState();
    dealstock();
}
