/*
 * Reads UTC seconds from one process-wide replaceable function, built empty on first use, and
 * falls back to the system clock for as long as it is empty.
 */
#include "platform/engine/WallClock.h"

#include <chrono>
#include <utility>

namespace kw {

namespace {
std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}
} // namespace

double WallClock::UtcSeconds() {
    if (const auto& s = Source()) return s();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void WallClock::SetSource(std::function<double()> source) {
    Source() = std::move(source);
}

} // namespace kw
