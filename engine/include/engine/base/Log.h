#pragma once

#include <functional>
#include <string_view>

namespace engine {

// Priorities in the order of Android's log: a line is written when its priority is at least the
// threshold (Debug by default, so debug lines show on the desktop).
enum class LogPriority { Verbose = 2, Debug, Info, Warn, Error };

// Receives every line that passes the threshold; the default sink writes "D/tag: text" to stderr.
using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view text)>;

// Writes one formatted line under `tag`. Thread-safe; lines from several threads never interleave.
void logPrint(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Replaces the sink (an empty one restores stderr) and returns the previous one. Tests use it to
// read what was logged.
LogSink setLogSink(LogSink sink);
void setLogThreshold(LogPriority threshold);

// The engine's own lines go under this tag, prefixed by the reporting class ("FileUtils: ...").
inline constexpr const char* kEngineLogTag = "engine";

} // namespace engine
