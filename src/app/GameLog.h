#pragma once
// The tag the game's own log lines carry ("D/klondike: ..."), apart from the engine's "engine":
// a line says which side of the engine boundary it comes from. Header-only, so every folder of
// the game, the task queues included, may use it without linking anything.

namespace game {

inline constexpr const char* kLogTag = "klondike";

} // namespace game
