// Feeds arbitrary bytes to the play-script reader as if they were a `--script` file, and checks
// its answer: a refusal names its line and leaves no commands; an accepted script holds only
// values in range, and the script written back from its commands reads to the same commands.

#include "desktop/Script.h"
#include "desktop/SurfaceLimits.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using desktop::ScriptCommand;

// The view need not end in a zero byte, so its length goes in as the precision; printing still
// stops early at a zero byte inside the text. The abort is what turns a failed check into a crash
// the fuzzer records.
[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "script: %s:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool inRange(const ScriptCommand& command) {
    // Both ends are allowed. A NaN fails either comparison and an infinity fails the upper one, so
    // neither passes as a coordinate.
    const auto coordinate = [](float value) {
        return value >= 0 && value <= static_cast<float>(desktop::kMaxSurfaceSide);
    };
    switch (command.kind) {
    case ScriptCommand::Kind::Tap:
        return coordinate(command.x1) && coordinate(command.y1);
    case ScriptCommand::Kind::Drag:
        return coordinate(command.x1) && coordinate(command.y1) && coordinate(command.x2) &&
               coordinate(command.y2) && command.frames >= 1;
    // Zero frames are accepted here, while a drag needs at least one.
    case ScriptCommand::Kind::Wait:
        return command.frames >= 0;
    case ScriptCommand::Kind::Screenshot:
        return !command.file.empty();
    case ScriptCommand::Kind::Resize:
        return command.width >= 1 && command.width <= desktop::kMaxSurfaceSide &&
               command.height >= 1 && command.height <= desktop::kMaxSurfaceSide;
    // Background, Foreground, Quit and Hint end here, with no operands to check. A new kind would
    // pass unchecked too until it gets its own case.
    default:
        return true;
    }
}

// Nine significant digits identify any finite float exactly: 0.1f becomes 0.100000001, which
// converts back to the same float. With fewer digits, neighbouring values could merge and the
// read-back comparison would fail.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// One line a command; the trailing blank keeps a file name's own last carriage return.
std::string write(const std::vector<ScriptCommand>& commands) {
    std::string text;
    for (const ScriptCommand& command : commands) {
        switch (command.kind) {
        case ScriptCommand::Kind::Tap:
            text += "tap " + number(command.x1) + " " + number(command.y1);
            break;
        case ScriptCommand::Kind::Drag:
            text += "drag " + number(command.x1) + " " + number(command.y1) + " " +
                    number(command.x2) + " " + number(command.y2) + " " +
                    std::to_string(command.frames);
            break;
        case ScriptCommand::Kind::Wait:
            text += "wait " + std::to_string(command.frames);
            break;
        case ScriptCommand::Kind::Screenshot:
            text += "screenshot " + command.file;
            break;
        case ScriptCommand::Kind::Resize:
            text +=
                "resize " + std::to_string(command.width) + " " + std::to_string(command.height);
            break;
        case ScriptCommand::Kind::Background:
            text += "background";
            break;
        case ScriptCommand::Kind::Foreground:
            text += "foreground";
            break;
        case ScriptCommand::Kind::Quit:
            text += "quit";
            break;
        case ScriptCommand::Kind::Hint:
            text += "hint";
            break;
        }
        text += " \n";
    }
    return text;
}

bool same(const ScriptCommand& a, const ScriptCommand& b) {
    return a.kind == b.kind && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
           a.frames == b.frames && a.width == b.width && a.height == b.height && a.file == b.file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!desktop::Script::parse(text, commands, error)) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (!commands.empty() || error.rfind("script:", 0) != 0) {
            fail("a refusal without its line, or with commands left", text);
        }
        return 0;
    }
    if (!error.empty()) {
        fail("an accepted script with an error", text);
    }
    int lastLine = 0;
    for (const ScriptCommand& command : commands) {
        if (command.line <= lastLine || !inRange(command)) {
            fail("an accepted command out of order or out of range", text);
        }
        lastLine = command.line;
    }
    const std::string written = write(commands);
    std::vector<ScriptCommand> again;
    // The size comparison must come before the loop below, which indexes both lists with the same
    // i. From here on a failure prints the written script, not the fuzzer's input.
    if (!desktop::Script::parse(written, again, error) || again.size() != commands.size()) {
        fail("the written script does not read back", written);
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!same(commands[i], again[i])) {
            fail("the written script reads back to other commands", written);
        }
    }
    return 0;
}
