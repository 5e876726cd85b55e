/*
 * Reads a script, one command a line, into a list of ScriptCommand without carrying any of it out.
 * load brings the file into memory and passes it to parse, which cuts it into lines, drops
 * comments, splits the words and lets parseCommand check the name and its arguments. Errors travel
 * up as strings, empty for success, and parse puts the line number in front. The first bad line
 * ends the reading, so the caller gets either the whole script or an empty list and a reason.
 */
#include "desktop/Script.h"

#include "desktop/SurfaceLimits.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace desktop {
namespace {

// Enough for minutes of dragging or hours of waiting; more is a typing mistake.
constexpr int kMaxFrames = 1'000'000;

// The words are views into the line and so into the caller's text, which must outlive them. Runs
// of blanks yield no empty words: "tap  10 20 " gives three, and a blank line gives none.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// The line without its comment: '#' at the start or after a blank.
std::string_view stripComment(std::string_view line) {
    // A '#' inside a word belongs to it: "screenshot a#1.png" keeps its file name, while "wait 5 #
    // pause" is cut to "wait 5 ".
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// A pixel coordinate: a plain non-negative decimal number inside the largest surface.
bool parseCoordinate(std::string_view word, float& out) {
    // from_chars would also read a minus sign, "inf" and "nan"; the test of the first character
    // keeps them out, yet lets ".5" through.
    if (word.empty() || !((word.front() >= '0' && word.front() <= '9') || word.front() == '.')) {
        return false;
    }
    float value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) ||
        value > kMaxSurfaceSide) {
        return false;
    }
    out = value;
    return true;
}

// Both limits are inclusive. A number too large for int fails through the error code, trailing
// characters fail through end, and out is written only on success.
bool parseWhole(std::string_view word, int min, int max, int& out) {
    if (word.empty() || word.front() < '0' || word.front() > '9') {
        return false;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// The list is built before the call, so every argument has been parsed, left to right, by the time
// the first error is picked: "tap a b" complains about "a".
std::string firstError(std::initializer_list<std::string> errors) {
    for (const std::string& error : errors) {
        if (!error.empty()) {
            return error;
        }
    }
    return {};
}

// Parses one command; an empty return is success, else what is wrong.
std::string parseCommand(const std::vector<std::string_view>& words, ScriptCommand& command) {
    // Needs at least one word; parse skips lines without any. As words[0] is the name, the
    // arguments have the indexes 1 to arguments.
    const std::string_view name = words.front();
    const std::size_t arguments = words.size() - 1;
    // Has to pass before coordinate or whole is used, because those index words without a bounds
    // check: "tap 5" must stop here, not reach words[2].
    auto wants = [&](std::size_t least, std::size_t most, const char* shape) -> std::string {
        if (arguments < least || arguments > most) {
            return std::string(name) + " wants " + shape + ", got " + std::to_string(arguments) +
                   (arguments == 1 ? " argument" : " arguments");
        }
        return {};
    };
    auto coordinate = [&](std::size_t index, float& out) -> std::string {
        if (!parseCoordinate(words[index], out)) {
            return std::string(name) + ": \"" + std::string(words[index]) +
                   "\" is not a pixel coordinate (0.." + std::to_string(kMaxSurfaceSide) + ")";
        }
        return {};
    };
    auto whole = [&](std::size_t index, int min, int max, const char* what,
                     int& out) -> std::string {
        if (!parseWhole(words[index], min, max, out)) {
            return std::string(name) + ": \"" + std::string(words[index]) + "\" is not " + what +
                   " (" + std::to_string(min) + ".." + std::to_string(max) + ")";
        }
        return {};
    };

    if (name == "tap") {
        command.kind = ScriptCommand::Kind::Tap;
        if (std::string error = wants(2, 2, "X Y"); !error.empty()) {
            return error;
        }
        return firstError({coordinate(1, command.x1), coordinate(2, command.y1)});
    }
    if (name == "drag") {
        command.kind = ScriptCommand::Kind::Drag;
        // Set first, so that it stands when the fifth argument is absent; the empty string in the
        // list below then counts as success.
        command.frames = Script::kDefaultDragFrames;
        if (std::string error = wants(4, 5, "X1 Y1 X2 Y2 [FRAMES]"); !error.empty()) {
            return error;
        }
        return firstError({coordinate(1, command.x1), coordinate(2, command.y1),
                           coordinate(3, command.x2), coordinate(4, command.y2),
                           arguments == 5 ? whole(5, 1, kMaxFrames, "a frame count", command.frames)
                                          : std::string()});
    }
    if (name == "wait") {
        command.kind = ScriptCommand::Kind::Wait;
        if (std::string error = wants(1, 1, "FRAMES"); !error.empty()) {
            return error;
        }
        // A wait of 0 frames is accepted, whereas a drag needs at least 1.
        return whole(1, 0, kMaxFrames, "a frame count", command.frames);
    }
    if (name == "screenshot") {
        command.kind = ScriptCommand::Kind::Screenshot;
        if (std::string error = wants(1, 1, "FILE"); !error.empty()) {
            return error;
        }
        // Copied, since the word is only a view into the script's text. Words end at blanks, so a
        // file name with a space counts as two arguments and is refused.
        command.file = std::string(words[1]);
        return {};
    }
    if (name == "resize") {
        command.kind = ScriptCommand::Kind::Resize;
        if (std::string error = wants(2, 2, "W H"); !error.empty()) {
            return error;
        }
        return firstError({whole(1, 1, kMaxSurfaceSide, "a width in pixels", command.width),
                           whole(2, 1, kMaxSurfaceSide, "a height in pixels", command.height)});
    }
    if (name == "hint") {
        command.kind = ScriptCommand::Kind::Hint;
        return wants(0, 0, "no arguments");
    }
    if (name == "background" || name == "foreground" || name == "quit") {
        command.kind = name == "background"   ? ScriptCommand::Kind::Background
                       : name == "foreground" ? ScriptCommand::Kind::Foreground
                                              : ScriptCommand::Kind::Quit;
        return wants(0, 0, "no arguments");
    }
    return "unknown command \"" + std::string(name) + "\"";
}

} // namespace

bool Script::parse(std::string_view text, std::vector<ScriptCommand>& commands,
                   std::string& error) {
    std::vector<ScriptCommand> parsed;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline. start then becomes size + 1 and the loop ends; a
        // final newline adds no extra line either.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Windows line ends leave a '\r', which splitWords does not treat as a blank; "wait 5\r"
        // would otherwise fail as a number.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string_view> words = splitWords(stripComment(line));
        // Skipped only after being counted, so reported line numbers match the file.
        if (words.empty()) {
            continue;
        }
        ScriptCommand command;
        command.line = lineNumber;
        if (std::string reason = parseCommand(words, command); !reason.empty()) {
            error = "script:" + std::to_string(lineNumber) + ": " + reason;
            commands.clear();
            return false;
        }
        parsed.push_back(std::move(command));
    }
    commands = std::move(parsed);
    error.clear();
    return true;
}

bool Script::load(const std::string& path, std::vector<ScriptCommand>& commands,
                  std::string& error) {
    std::error_code ignored;
    std::ifstream file;
    // Opening a directory as a stream can succeed on some systems, so the kind of file is checked
    // first. This overload reports through the error code instead of throwing; a missing file just
    // stays unopened and is reported below.
    if (std::filesystem::is_regular_file(path, ignored)) {
        file.open(path, std::ios::binary);
    }
    std::ostringstream text;
    if (file.is_open()) {
        // An empty file puts only the string stream into a failed state, which is not tested, so
        // an empty script loads as no commands.
        text << file.rdbuf();
    }
    if (!file.is_open() || file.bad()) {
        error = "script: cannot read \"" + path + "\"";
        commands.clear();
        return false;
    }
    return parse(text.str(), commands, error);
}

} // namespace desktop
