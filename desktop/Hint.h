#pragma once

class GameScene;

namespace desktop {

// The hint of the window's H key and the script's "hint" line: the solver's next move from the
// table as it lies, shown by lifting the card to move and the card it goes onto for a moment
// (nothing moves); when the solver proves the game can no longer be won, a short label says so.
enum class HintResult { Shown, NoLongerWinnable, Nothing };

// The label's text.
inline constexpr const char* kNoLongerWinnableText = "No longer winnable";
// The node tag of that label.
inline constexpr int kHintLabelTag = 17;
// Seconds a hinted card stays lifted.
inline constexpr float kHintLiftSeconds = 0.8f;

HintResult showHint(GameScene& table);

} // namespace desktop
