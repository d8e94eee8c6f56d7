#pragma once
// The one global logger: four levels, a tag and an optional context, over a replaceable handler.
#include "platform/engine/LogHandler.h"

#include <memory>
#include <string>
#include <string_view>

namespace kw {

class Log {
public:
    static void Message(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Warning(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Error(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Exception(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Write(LogLevel level, std::string_view tag, std::string_view msg, std::string_view context = {});

    // Replaces the handler; returns the previous one so tests can restore it.
    static std::shared_ptr<LogHandler> SetHandler(std::shared_ptr<LogHandler> handler);
    static std::shared_ptr<LogHandler> Handler();
    // Lines below this level are dropped before they reach the handler.
    static void SetMinimumLevel(LogLevel level);
    // Opens (or re-opens) the log file that the default handler appends to, besides standard error.
    static void SetLogFile(const std::string& path);
};

} // namespace kw
