#pragma once
// The ad subsystem's log lines; they pass the SDK's verbose switch like every other line.
#include "platform/engine/Log.h"

#include <charconv>
#include <string>

namespace Quillfen::AdLog {

inline void Message(const std::string& message) {
    kw::Log::Message("Tavlin", message);
}
inline void Warning(const std::string& message) {
    kw::Log::Warning("Tavlin", message);
}
inline void Error(const std::string& message) {
    kw::Log::Error("Tavlin", message);
}

// A float the way the SDK's platform writes one by default: the shortest text that reads back the same.
inline std::string FormatFloat(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

} // namespace Quillfen::AdLog
