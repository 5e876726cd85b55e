#pragma once
// Collects the lines logged while it lives, from any thread, and puts the previous sink back when
// it goes, even when a failed assertion leaves the test early.

#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class LogCapture {
public:
    struct Line {
        engine::LogPriority priority;
        std::string tag;
        std::string text;
    };

    // Keeps only lines of `atLeast` priority or higher.
    explicit LogCapture(engine::LogPriority atLeast = engine::LogPriority::Verbose) {
        previous = engine::setLogSink([this, atLeast](engine::LogPriority priority,
                                                      std::string_view tag, std::string_view text) {
            if (priority < atLeast) {
                return;
            }
            std::lock_guard lock(mutex);
            captured.push_back({priority, std::string(tag), std::string(text)});
        });
    }
    ~LogCapture() { engine::setLogSink(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // How many lines contain `part`.
    int count(std::string_view part) const {
        std::lock_guard lock(mutex);
        int found = 0;
        for (const Line& line : captured) {
            found += line.text.find(part) != std::string::npos ? 1 : 0;
        }
        return found;
    }
    bool empty() const { return size() == 0; }
    std::size_t size() const {
        std::lock_guard lock(mutex);
        return captured.size();
    }
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex);
        return captured;
    }
    std::vector<std::string> texts() const {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const Line& line : captured) {
            out.push_back(line.text);
        }
        return out;
    }
    // Every line, one a row, for a failure message.
    std::string all() const {
        std::string text;
        for (const std::string& line : texts()) {
            text += line + "\n";
        }
        return text;
    }
    void clear() {
        std::lock_guard lock(mutex);
        captured.clear();
    }

private:
    engine::LogSink previous;
    mutable std::mutex mutex;
    std::vector<Line> captured;
};

} // namespace test_support
