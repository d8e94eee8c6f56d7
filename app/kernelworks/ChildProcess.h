#pragma once
// Starting one of the tools' headless runs as a process of its own, its output and errors in a log file.
#include <sys/types.h>

#include <string>
#include <vector>

namespace kw {

// argv[0] is the executable. The child's standard input is empty. Returns its id, or -1 with error set.
pid_t StartLoggedChild(const std::vector<std::string>& argv, const std::string& logFile, std::string& error);

} // namespace kw
