/*
 * Reads the command line into Options, picks the default language from the locale variables and
 * holds the help text. parseOptions starts from the environment's language, so that --lang can
 * replace it, then looks up each argument in kOptions, fetches its value and passes both to apply,
 * which checks and stores them. The first bad argument ends the reading with a one-line reason,
 * and rules between two options wait until the loop is over. Parsing changes nothing outside its
 * result; a winnable choice reaches the settings only through storeWinnableChoice.
 */
#include "desktop/Options.h"

#include "desktop/KeyShortcuts.h"
#include "desktop/SurfaceLimits.h"
#include "store/SettingsKeys.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace desktop {
namespace {

// About 193 days at 60 frames a second: any more is a typing mistake.
constexpr std::uint64_t kMaxFrames = 1'000'000'000;

// Only plain decimal digits: no sign, no spaces, no hexadecimal; false when out of 1..max.
template <typename Number>
bool parsePositive(std::string_view text, Number max, Number& out, bool allowZero = false) {
    // from_chars accepts a minus sign for signed types, and the checks below would let a negative
    // int through, as it is neither 0 nor above max. Requiring a digit first keeps "-5" out; the
    // empty test must precede front().
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    Number value{};
    // from_chars stops at the first character that is no digit, so the end has to be compared too:
    // "720px" yields 720 with "px" left over and is refused. A number too large for the type comes
    // back as an error, which is what stops 4294967296 for a 32-bit seed, where max is the type's
    // own limit.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max ||
        (value == 0 && !allowZero)) {
        return false;
    }
    // Written only on success, so a refused text leaves the caller's number as it was.
    out = value;
    return true;
}

// Splits at the first x: "720x1280" gives 720 and 1280, while "720x1280x2" leaves "1280x2" for the
// height and fails. The width may already be written when the height is refused, so callers should
// pass locals and copy them only on true, as apply does.
bool parseSize(std::string_view text, int& width, int& height) {
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string_view::npos) {
        return false;
    }
    return parsePositive(text.substr(0, cross), kMaxSurfaceSide, width) &&
           parsePositive(text.substr(cross + 1), kMaxSurfaceSide, height);
}

// Tells parseOptions whether to fetch a value for the option or to refuse one written after '='.
enum class Takes { Nothing, Value };

struct OptionInfo {
    std::string_view name;
    Takes takes;
};

// Each name except --help, which parseOptions handles itself, needs a branch in apply as well.
// apply returns success for a name it has no branch for, so an entry added only here would be
// accepted and do nothing.
constexpr OptionInfo kOptions[] = {
    {"--help", Takes::Nothing},        {"--size", Takes::Value},
    {"--data-dir", Takes::Value},      {"--lang", Takes::Value},
    {"--headless", Takes::Nothing},    {"--frames", Takes::Value},
    {"--screenshot", Takes::Value},    {"--script", Takes::Value},
    {"--no-banner", Takes::Nothing},   {"--autoplay", Takes::Nothing},
    {"--seed", Takes::Value},          {"--showcase", Takes::Nothing},
    {"--renderer", Takes::Value},      {"--no-ads", Takes::Nothing},
    {"--solve", Takes::Nothing},       {"--seeds", Takes::Value},
    {"--draw3", Takes::Nothing},       {"--winnable", Takes::Nothing},
    {"--no-winnable", Takes::Nothing},
};

// Names must match in full, so "--seed" and "--seeds" stay apart and abbreviations are unknown.
// The pointer refers to the constant table and stays valid throughout the run; null means no such
// option.
const OptionInfo* findOption(std::string_view name) {
    for (const OptionInfo& option : kOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// Applies one option with its value; an empty return is success, else the reason.
std::string apply(std::string_view name, const std::string& value, Options& options) {
    if (name == "--size") {
        int width = 0;
        int height = 0;
        if (!parseSize(value, width, height)) {
            return "--size wants WIDTHxHEIGHT in pixels, each 1.." +
                   std::to_string(kMaxSurfaceSide) + ", not \"" + value + "\"";
        }
        options.width = width;
        options.height = height;
    } else if (name == "--data-dir") {
        // "--data-dir=" arrives here with an empty value. It is refused because an empty
        // dataDirectory already means the default directory.
        if (value.empty()) {
            return "--data-dir wants a directory";
        }
        options.dataDirectory = value;
    } else if (name == "--lang") {
        // These are the option's own words, not locale codes: "ja" and "zh" are refused here,
        // though languageFromEnvironment recognizes locales that begin with them.
        if (value == "en") {
            options.language = engine::LanguageType::ENGLISH;
        } else if (value == "jp") {
            options.language = engine::LanguageType::JAPANESE;
        } else if (value == "ch") {
            options.language = engine::LanguageType::CHINESE;
        } else {
            return "--lang wants en, jp or ch, not \"" + value + "\"";
        }
    } else if (name == "--frames") {
        std::uint64_t frames = 0;
        if (!parsePositive(value, kMaxFrames, frames)) {
            return "--frames wants a whole number of frames, 1.." + std::to_string(kMaxFrames) +
                   ", not \"" + value + "\"";
        }
        options.frames = frames;
    } else if (name == "--screenshot") {
        if (value.empty()) {
            return "--screenshot wants a file name";
        }
        options.screenshotPath = value;
    } else if (name == "--script") {
        if (value.empty()) {
            return "--script wants a file name";
        }
        options.scriptPath = value;
    } else if (name == "--seed") {
        std::uint32_t seed = 0;
        // Zero is a valid seed, unlike a frame count, hence the last argument.
        if (!parsePositive<std::uint32_t>(value, UINT32_MAX, seed, true)) {
            return "--seed wants a whole number 0..4294967295, not \"" + value + "\"";
        }
        options.seed = seed;
    } else if (name == "--renderer") {
        if (value == "software") {
            options.renderer = WindowRenderer::Software;
        } else if (value == "gl") {
            options.renderer = WindowRenderer::Gl;
        } else {
            return "--renderer wants software or gl, not \"" + value + "\"";
        }
    } else if (name == "--headless") {
        options.headless = true;
    } else if (name == "--no-banner") {
        options.noBanner = true;
    } else if (name == "--no-ads") {
        options.noAds = true;
    } else if (name == "--autoplay") {
        options.autoplay = true;
    } else if (name == "--showcase") {
        options.showcase = true;
    } else if (name == "--solve") {
        options.solve = true;
    } else if (name == "--draw3") {
        options.draw3 = true;
    } else if (name == "--winnable") {
        options.winnable = true;
    } else if (name == "--no-winnable") {
        // An explicit false differs from unset: it makes storeWinnableChoice overwrite a stored
        // choice. When both forms are given, the later one wins.
        options.winnable = false;
    } else if (name == "--seeds") {
        const std::size_t dash = value.find('-');
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        // The dash test has to come first. Without a dash, dash + 1 wraps to 0 and both halves
        // would be the whole text, so a lone "7" would pass as the range 7-7. With one, "3-10"
        // gives 3 and 10, "5-5" is a range of one seed, and "10-3" is refused by the last test.
        if (dash == std::string::npos ||
            !parsePositive<std::uint32_t>(std::string_view(value).substr(0, dash), UINT32_MAX,
                                          first, true) ||
            !parsePositive<std::uint32_t>(std::string_view(value).substr(dash + 1), UINT32_MAX,
                                          last, true) ||
            last < first) {
            return "--seeds wants a range A-B of seeds with A <= B, not \"" + value + "\"";
        }
        options.seedRange = std::make_pair(first, last);
    }
    return {};
}

} // namespace

// The pointers lead into the process environment and are not copied, so the result should be used
// before anything changes these variables.
LocaleEnvironment LocaleEnvironment::fromProcess() {
    return {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
}

engine::LanguageType languageFromEnvironment(const LocaleEnvironment& environment) {
    // The first variable with any text decides, even when its language is not one of the special
    // ones: LC_ALL=C with LANG=ja_JP.UTF-8 gives English, because the default case returns instead
    // of trying the next variable.
    for (const char* locale : {environment.lcAll, environment.lcMessages, environment.lang}) {
        if (!locale || !*locale) {
            continue;
        }
        switch (engine::Application::languageFromLocale(locale)) {
        case engine::LanguageType::JAPANESE:
            return engine::LanguageType::JAPANESE;
        case engine::LanguageType::CHINESE:
            return engine::LanguageType::CHINESE;
        default:
            return engine::LanguageType::ENGLISH;
        }
    }
    return engine::LanguageType::ENGLISH;
}

ParsedOptions parseOptions(const std::vector<std::string>& args,
                           const LocaleEnvironment& environment) {
    ParsedOptions result;
    result.options.language = languageFromEnvironment(environment);
    // Returns a copy of the result as it stands, so after an error the options still hold what was
    // read before the bad argument. Callers have to look at the status first.
    auto fail = [&result](std::string message) {
        result.status = ParsedOptions::Status::Error;
        result.message = std::move(message);
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        // A view into args[i]. It stays valid when ++i below steps to the value, since arg is
        // bound to the element and args does not change. Without '=' the position is npos and
        // substr yields the whole argument.
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const OptionInfo* option = arg.starts_with("--") ? findOption(name) : nullptr;
        if (!option) {
            return fail(arg.starts_with("-") ? "unknown option \"" + arg + "\""
                                             : "unexpected argument \"" + arg + "\"");
        }
        std::string value;
        if (option->takes == Takes::Nothing) {
            if (equals != std::string::npos) {
                return fail(std::string(name) + " takes no value");
            }
        } else if (equals != std::string::npos) {
            // Only the first '=' separates, so "--data-dir=a=b" has the value "a=b". The value may
            // be empty; apply judges that.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Taken whatever it looks like, so "--seed -1" fails in apply with the seed's own
            // message. Advancing i keeps the loop from reading the value again as an argument.
            value = args[++i];
        } else {
            return fail(std::string(name) + " needs a value");
        }
        // Help ends the reading at once: later arguments and the checks after the loop no longer
        // matter, but an error before it has already been returned.
        if (name == "--help") {
            result.status = ParsedOptions::Status::Help;
            return result;
        }
        if (std::string reason = apply(name, value, result.options); !reason.empty()) {
            return fail(std::move(reason));
        }
    }
    // Checked after the loop so that the order on the command line is free: "--seeds 1-9 --solve"
    // is as good as "--solve --seeds 1-9".
    if (result.options.seedRange && !result.options.solve) {
        return fail("--seeds goes with --solve");
    }
    if (result.options.autoplay && result.options.showcase) {
        return fail("--autoplay plays the table, not the --showcase");
    }
    return result;
}

void storeWinnableChoice(const Options& options) {
    // Tests whether a choice was made, not which one: --no-winnable passes too and writes false.
    if (options.winnable) {
        SettingsKeys::write(SettingsKeys::winnable, *options.winnable);
        SettingsKeys::flush();
    }
}

// The text is written by hand, not built from kOptions, so a new option needs its line here as
// well. The same goes for defaults, such as the drag's frame count that the parser takes from
// Script::kDefaultDragFrames. The std::string around the literals is what allows + to append the
// shortcut help, a plain C string.
std::string usageText() {
    return std::string(
               "Usage: klondike [OPTION]...\n"
               "Klondike solitaire in a window; the mouse or a touch screen is the finger.\n"
               "\n"
               "  --size WxH          surface size in pixels (default 720x1280, scaled down to "
               "fit\n"
               "                      the screen); the window can be resized\n"
               "  --data-dir DIR      where the settings are kept (default the XDG data "
               "directory,\n"
               "                      ~/.local/share/klondike)\n"
               "  --lang en|jp|ch     device language (default from LC_ALL, LC_MESSAGES, LANG)\n"
               "  --headless          no window: software rendering on an off-screen surface\n"
               "  --renderer KIND     how the window draws: software (default; only what changed,\n"
               "                      no OpenGL) or gl (SDL's GPU renderer, the whole window)\n"
               "  --frames N          run N frames of 1/60 s, then exit\n"
               "  --screenshot FILE   save the last frame as PNG\n"
               "  --script FILE       play the lines of FILE at frame boundaries (see below)\n"
               "  --no-banner         the Java side reports no banner ad\n"
               "  --no-ads            no ads at all: no banner, and no interstitial is ever "
               "loaded\n"
               "  --autoplay          a player bot plays through real touches until the game is\n"
               "                      won or stuck; its last line says which, with the moves and\n"
               "                      the play time\n"
               "  --seed N            seed the deal with N instead of the time\n"
               "  --showcase          show the engine demo instead of the table\n"
               "  --solve             solve the deal (of --seed N, default 1) and print\n"
               "                      \"solve: winnable|unwinnable|undecided moves=N states=S "
               "time=T\";\n"
               "                      with --seeds A-B, every seed of the range on every core, "
               "then\n"
               "                      a summary line\n"
               "  --draw3             --solve: the deals in draw-three mode\n"
               "  --winnable          deal only games the solver proves winnable, from the seed "
               "on\n"
               "                      (kept in the settings; --winnable on a later run is not "
               "needed)\n"
               "  --no-winnable       deal any game again (kept in the settings)\n"
               "  --help              show this text and exit\n"
               "\n"
               "Script lines (coordinates in surface pixels, origin top-left; # starts a "
               "comment):\n"
               "  tap X Y                      press and release\n"
               "  drag X1 Y1 X2 Y2 [FRAMES]    press, move over FRAMES frames (default 10), "
               "release\n"
               "  wait FRAMES                  let FRAMES frames pass\n"
               "  screenshot FILE              save the current frame as PNG\n"
               "  resize W H                   change the surface size\n"
               "  background | foreground      leave or return to the app\n"
               "  quit                         go to the background and exit\n"
               "  hint                         show the solver's next move (the H key in a "
               "window)\n"
               "\n"
               "Without a display the program runs headless. A headless run with a script and\n"
               "without --frames ends when the script ends; one with --autoplay ends when the bot\n"
               "is done (and the script has ended).\n") +
           KeyShortcuts::helpText();
}

} // namespace desktop
