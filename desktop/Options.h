#pragma once

#include "engine/app/Application.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// How a window is drawn: in software straight into the window's surface, presenting only what
// changed (no GL at all), or through SDL's GPU renderer, for machines where a GPU pays.
enum class WindowRenderer { Software, Gl };

// What the command line asked of one run of `klondike`.
struct Options {
    // Surface pixels; unset: 720 x 1280 scaled down to fit the screen.
    std::optional<int> width;
    std::optional<int> height;
    // Where the settings store lives; empty: the XDG data directory.
    std::string dataDirectory;
    // The device language the game sees.
    engine::LanguageType language = engine::LanguageType::ENGLISH;
    bool headless = false;
    WindowRenderer renderer = WindowRenderer::Software;
    // Frames to run at 1/60 s before exiting; unset: until closed (or the script ends, headless).
    std::optional<std::uint64_t> frames;
    // The last frame is saved here as PNG when set.
    std::string screenshotPath;
    std::string scriptPath;
    // The Java side then reports no banner, so the table keeps no band for one.
    bool noBanner = false;
    // No ads at all: the Java side reports no banner and no interstitial ever becomes ready.
    bool noAds = false;
    // The player bot, and a fixed deal seed in place of the time.
    bool autoplay = false;
    std::optional<std::uint32_t> seed;
    // Solve deals instead of playing: the seed's deal, or every seed of `seedRange`, in the
    // draw mode of `draw3`.
    bool solve = false;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> seedRange;
    bool draw3 = false;
    // Deal only games the solver proves winnable (true), or any game again (false); the choice is
    // kept in the settings. Unset: the settings decide.
    std::optional<bool> winnable;
    // The engine demo in place of the table.
    bool showcase = false;
    // A window keeps to 60 frames a second, as a player sees it. Off, it steps its frames as fast
    // as they are drawn, for tests that drive a window with made-up input (no command-line form).
    bool realTime = true;
};

// The outcome of reading a command line.
struct ParsedOptions {
    enum class Status { Run, Help, Error };
    Status status = Status::Run;
    Options options;
    // The reason for Error, in one line without the program name.
    std::string message;
};

// The locale variables that decide the default language, as the environment has them (null:
// unset). They are looked at in POSIX order: LC_ALL, then LC_MESSAGES, then LANG.
struct LocaleEnvironment {
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;

    static LocaleEnvironment fromProcess();
};

// Reads the arguments after the program name. Options take their value as the next argument or
// after '=' ("--size 720x1280", "--size=720x1280"); a repeated option keeps its last value.
ParsedOptions parseOptions(const std::vector<std::string>& args,
                           const LocaleEnvironment& environment);

// The language of the first locale variable that is set and not empty: Japanese for "ja...",
// Chinese for "zh...", English for everything else.
engine::LanguageType languageFromEnvironment(const LocaleEnvironment& environment);

// Keeps a --winnable or --no-winnable of the command line in the settings, for this run and the
// runs after it; without either the stored choice stays.
void storeWinnableChoice(const Options& options);

// The text `--help` prints.
std::string usageText();

} // namespace desktop
