#pragma once

// The solver's view of a table: the position of its piles at this moment, every card known.

#include "solver/Position.h"

class GameScene;

namespace game {

// The table's piles, draw mode and automatic-move setting as a solver position. Check
// `isSound()` on it: a table in the middle of a drag lists cards in two places.
solver::Position tablePosition(const GameScene& table);

} // namespace game
