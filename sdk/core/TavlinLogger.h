#pragma once
// The gate in front of the engine's logger: every line passes only while the settings' verbose switch is
// on, with its level, tag and context, to the logger that was global before. Without a settings record
// every line passes, so a missing record never silences the program. The property accessors are not gated.
#include "platform/engine/Log.h"
#include "sdk/core/Tavlin.h"

namespace Quillfen {

class Tavlin::TavlinLogger : public kw::ILogger {
  public:
    std::shared_ptr<kw::LogHandler> logHandler() const override;
    void SetLogHandler(std::shared_ptr<kw::LogHandler> handler) override;
    bool logEnabled() const override;
    void SetLogEnabled(bool enabled) override;
    kw::LogLevel filterLogType() const override;
    void SetFilterLogType(kw::LogLevel level) override;
    // The verbose switch, whatever the level.
    bool IsLogTypeAllowed(kw::LogLevel level) const override;

    // Gated forwards; a dropped line costs one flag read and formats nothing.
    void Log(kw::LogLevel level, std::string_view message, kw::LogContext context = {}) override;
    void Log(kw::LogLevel level, std::string_view tag, std::string_view message,
             kw::LogContext context = {}) override;
    void Log(std::string_view tag, std::string_view message, kw::LogContext context = {}) override;
    void LogWarning(std::string_view tag, std::string_view message, kw::LogContext context = {}) override;
    void LogError(std::string_view tag, std::string_view message, kw::LogContext context = {}) override;
    void LogException(const std::exception& e, kw::LogContext context = {}) override;
    void LogFormatV(kw::LogLevel level, kw::LogContext context, const char* format,
                    std::va_list args) override;
    void Write(kw::LogLevel level, std::string_view tag, std::string_view message,
               std::string_view context) override;
    void WriteException(const std::exception& e, std::string_view context) override;

  private:
    // The engine logger when the line may pass, else null.
    kw::ILogger* Pass() const;
};

} // namespace Quillfen
