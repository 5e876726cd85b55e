/*
 * Gathers log text for tests by replacing the engine's log sink on construction and putting the
 * previous one back on destruction. One mutex guards the lines, as logging threads may append
 * while a test reads. Nested captures must end in reverse order, or an outdated sink is restored.
 */
#pragma once

#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Collects the engine's log lines (from any thread) while it lives.
class LogCapture {
public:
    LogCapture() {
        previous = engine::setLogSink(
            [this](engine::LogPriority, std::string_view, std::string_view text) {
                std::lock_guard lock(mutex);
                lines.emplace_back(text);
            });
    }
    ~LogCapture() { engine::setLogSink(previous); }
    // The installed sink holds this object's address, so a copy could not take its place.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // How many lines contain `part`.
    int count(std::string_view part) const {
        std::lock_guard lock(mutex);
        int found = 0;
        for (const std::string& line : lines) {
            // A line counts once however often it contains the text.
            found += line.find(part) != std::string::npos ? 1 : 0;
        }
        return found;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex);
        return lines.size();
    }
    std::string all() const {
        std::lock_guard lock(mutex);
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        return text;
    }

private:
    engine::LogSink previous;
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};
