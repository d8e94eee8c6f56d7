#pragma once
// Default handler: standard error, and a log file in the data folder once one is set. The file is rotated at
// FILE_LIMIT bytes: the full one becomes <name>.1 (replacing the one before) and a new one starts.
#include "platform/engine/LogHandler.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace kw {

class StderrLogHandler : public LogHandler {
public:
  static constexpr long long FILE_LIMIT = 1024 * 1024;
  static constexpr const char* OLDER_SUFFIX = ".1";

  ~StderrLogHandler() override;
  void Write(LogLevel level, std::string_view tag, std::string_view message,
             std::string_view context) override;
  // False, with the reason on standard error, when the file cannot be opened (a link, a FIFO, a folder, no
  // permission): the log then goes to standard error only.
  bool OpenFile(const std::string& path);
  // Tests and headless runs can mute the terminal copy while keeping the file.
  void SetEchoToStderr(bool echo) { _echo = echo; }
  // For tests: rotates at this size instead.
  void SetFileLimit(long long bytes) { _limit = bytes; }

  // The line as written: U+2028 and U+2029, which many viewers take for line breaks, become \u2028 and
  // \u2029, so that no text in a message (a link, a name) can split its line.
  static std::string EscapeLineBreaks(std::string_view text);

private:
  bool OpenLocked();
  void RotateLocked();

  std::mutex _mutex;
  std::FILE* _file = nullptr;
  std::string _path;
  long long _size = 0;
  long long _limit = FILE_LIMIT;
  bool _echo = true;
};

} // namespace kw
