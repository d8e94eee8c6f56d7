/*
 * Launches a program by path with its input from /dev/null and its output and errors in one log
 * file, and returns at once without waiting for it to end, so the caller has to reap the id.
 */
#include "app/kernelworks/ChildProcess.h"

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace kw {

pid_t StartLoggedChild(const std::vector<std::string>& args, const std::string& logFile, std::string& error) {
    if (args.empty()) {
        error = "no executable to start";
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // The pointers borrow from args, and the closing null marks the end of the list for
    // posix_spawn.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Has to follow the open of the log, since it copies that descriptor; errors and output then
    // share one file position and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns its error number, so strerror takes rc and not errno.
    if (rc != 0) {
        error = args[0] + ": cannot start: " + std::strerror(rc);
        return -1;
    }
    return pid;
}

} // namespace kw
