#pragma once

#include <string>

// One entry of the settings store: its key and the value every reader assumes while the key is
// absent. Statistics keys hold "%d", which `SettingsKeys::forMode` fills with the draw mode.
template <typename T>
struct SettingKey {
    const char* name;
    T defaultValue;
    // A count or a time: the file is outside input, so a negative value reads as 0 (and, for an
    // int, a number beyond what an int holds reads as INT_MAX).
    bool nonNegative = false;
};

// Every key the game keeps in the settings store, with its type and default, in one place: every
// reader and writer of the game goes through these. All keys are absent on a fresh installation.
//
// Writes: every writer flushes after its work (`SettingsKeys::write` does not, so that a row of
// the settings or a recorded win flushes once), except the menu panel's flag, which reaches the
// file with the next flush of any other key.
namespace SettingsKeys {

// Head-up display, automatic moves, sound.
inline constexpr SettingKey<bool> showtime{"showtime", true};
inline constexpr SettingKey<bool> showscore{"showscore", true};
inline constexpr SettingKey<bool> enableautomove{"enableautomove", true};
// The card sounds are muted while this is false.
inline constexpr SettingKey<bool> enablesound{"enablesound", true};
// The draw mode of the next game dealt; the game in progress keeps its own.
inline constexpr SettingKey<bool> draw3{"draw3", false};
inline constexpr SettingKey<bool> usedeckbutton{"usedeckbutton", false};
// Side of the stock: 0 right, 1 left.
inline constexpr SettingKey<int> deckpos{"deckpos", 0};
// Table background 1..4 ("nbg%d-compressor.jpg") and card back 1..4 ("ura%d.png").
inline constexpr SettingKey<int> bgnum{"bgnum", 1};
inline constexpr SettingKey<int> uranum{"uranum", 2};
// The lower menu panel was open when last toggled. Written without a flush.
inline constexpr SettingKey<bool> menu_up{"menu_up", false};

// Deal only games the solver proves winnable (the first such seed from the one drawn).
inline constexpr SettingKey<bool> winnable{"winnable", false};

// The suspended game: the flag and its JSON text (empty when none).
inline constexpr SettingKey<bool> existpause{"existpause", false};
inline constexpr SettingKey<const char*> pause{"pause", ""};

// Statistics. "alltime" covers both modes; the others exist once per mode.
inline constexpr SettingKey<float> alltime{"alltime", 0.0f, true};
inline constexpr SettingKey<int> playcount{"playcount%d", 0, true};
inline constexpr SettingKey<int> wincount{"wincount%d", 0, true};
inline constexpr SettingKey<int> totalmove{"totalmove%d", 0, true};
inline constexpr SettingKey<int> avemove{"avemove%d", 0, true};
// 5999.0 s and 999 moves mean "no game of the mode won yet"; a reset writes them back.
inline constexpr SettingKey<float> besttime{"besttime%d", 5999.0f, true};
inline constexpr SettingKey<float> avetime{"avetime%d", 5999.0f, true};
inline constexpr SettingKey<int> bestmove{"bestmove%d", 999, true};

// The number that fills "%d" in a key: 0 for draw-one, 1 for draw-three.
inline int modeNumber(bool draw3) {
    return draw3 ? 1 : 0;
}

// The key of a statistic for a draw mode: "playcount%d" -> "playcount1" for draw-three. A key
// without "%d" comes back unchanged.
std::string forMode(const char* pattern, bool draw3);

// Typed access to the store with the key's own default. A "%d" key needs the mode; reading or
// writing one without it is a programming error. A non-negative key is read as said above.
bool read(const SettingKey<bool>& key);
int read(const SettingKey<int>& key);
float read(const SettingKey<float>& key);
std::string read(const SettingKey<const char*>& key);
int read(const SettingKey<int>& key, bool draw3);
float read(const SettingKey<float>& key, bool draw3);
// The same with the caller's default in place of the key's, for the few readers that assume
// another one while the key is absent (the result board reads an absent best time as 0).
int read(const SettingKey<int>& key, bool draw3, int fallback);
float read(const SettingKey<float>& key, bool draw3, float fallback);

// Sets a value without flushing; see above.
void write(const SettingKey<bool>& key, bool value);
void write(const SettingKey<int>& key, int value);
void write(const SettingKey<float>& key, float value);
void write(const SettingKey<const char*>& key, const std::string& value);
void write(const SettingKey<int>& key, bool draw3, int value);
void write(const SettingKey<float>& key, bool draw3, float value);
// Writes the store to persistent storage.
void flush();

} // namespace SettingsKeys
