/*
 * Reads milliseconds from an installed source, or from the steady clock while none is set;
 * installing an empty source switches back.
 */
#include "engine/app/Clock.h"

#include <chrono>
#include <utility>

namespace engine {
namespace {

Clock::Source& installedSource() {
    static Clock::Source source;
    return source;
}

} // namespace

std::int64_t Clock::getTimeInMilliseconds() {
    if (const Source& source = installedSource()) {
        return source();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Clock::setSource(Source source) {
    installedSource() = std::move(source);
}

} // namespace engine
