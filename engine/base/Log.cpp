/*
 * Formats printf-style messages and hands them to the installed sink, or to stderr when there is
 * none. The mutex, sink and threshold are function-local statics, so they are ready even for
 * logging during static initialisation. The text is built before the lock is taken; the threshold
 * check and the output happen under it.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine {
namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

LogPriority& currentThreshold() {
    static LogPriority threshold = LogPriority::Debug;
    return threshold;
}

char priorityLetter(LogPriority priority) {
    switch (priority) {
    case LogPriority::Verbose:
        return 'V';
    case LogPriority::Debug:
        return 'D';
    case LogPriority::Info:
        return 'I';
    case LogPriority::Warn:
        return 'W';
    case LogPriority::Error:
        return 'E';
    }
    return '?';
}

} // namespace

void logPrint(LogPriority priority, const char* tag, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    // This pass only measures, and it uses up its argument list, hence the copy. "%d" with 42
    // gives 2; a formatting error gives a negative length and an empty text.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);

    std::lock_guard lock(logMutex());
    if (priority < currentThreshold()) {
        return;
    }
    // The sink runs with the mutex held, and the mutex is not recursive: a sink must not log or
    // call the setters here.
    if (const LogSink& sink = currentSink()) {
        sink(priority, tag ? tag : "", text);
        return;
    }
    std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag ? tag : "", text.c_str());
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(logMutex());
    std::swap(currentSink(), sink);
    return sink;
}

void setLogThreshold(LogPriority threshold) {
    std::lock_guard lock(logMutex());
    currentThreshold() = threshold;
}

} // namespace engine
