#include "platform/engine/DataFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

namespace {

const char* const LINK_REFUSED =
    "it is a symbolic link, and files of the data folder are never opened through one";

std::string NotRegular(mode_t mode) {
    if (S_ISLNK(mode)) return LINK_REFUSED;
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "something else";
    return std::string("it is ") + kind + ", not a regular file";
}

// O_NONBLOCK: a FIFO opens at once (or fails with ENXIO) instead of waiting for its other end; the check
// that follows refuses it. O_NOFOLLOW: a link at the name fails with ELOOP. A signal is not retried over:
// an interrupted open fails, so a quit goes on.
DataFile Open(const std::string& path, int flags) {
    DataFile f;
    f.fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, DataFiles::FILE_MODE);
    if (f.fd < 0) {
        f.error = errno;
        if (f.error == ELOOP)
            f.problem = LINK_REFUSED;
        else if (f.error == ENXIO)
            f.problem = "it is a FIFO or a socket, not a regular file";
        else
            f.problem = std::strerror(f.error);
        return f;
    }
    struct stat info {};
    if (::fstat(f.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        f.error = EINVAL;
        f.problem = NotRegular(info.st_mode);
        ::close(f.fd);
        f.fd = -1;
        return f;
    }
    // Reads and writes of a regular file never wait anyway; clear the flag so nothing has to care.
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
    if ((flags & O_ACCMODE) != O_RDONLY && info.st_uid == ::geteuid() &&
        (info.st_mode & 0777) != DataFiles::FILE_MODE)
        ::fchmod(f.fd, DataFiles::FILE_MODE);
    return f;
}

} // namespace

namespace DataFiles {

DataFile OpenForReading(const std::string& path) {
    return Open(path, O_RDONLY);
}

DataFile OpenForAppending(const std::string& path) {
    return Open(path, O_WRONLY | O_APPEND | O_CREAT);
}

DataFile CreateFresh(const std::string& path) {
    DataFile f = Open(path, O_WRONLY | O_CREAT | O_EXCL);
    if (f.Ok() || f.error != EEXIST) return f;
    // unlink removes a link itself; a folder in the way is not removed and is reported.
    if (::unlink(path.c_str()) != 0) {
        f.error = errno;
        struct stat info {};
        const bool odd = ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
        f.problem = (odd ? NotRegular(info.st_mode) + ", and cannot be removed: " : std::string()) +
                    std::strerror(f.error);
        return f;
    }
    return Open(path, O_WRONLY | O_CREAT | O_EXCL);
}

bool MakeFolder(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            problem = ec.message();
            return false;
        }
    }
    if (::mkdir(path.c_str(), FOLDER_MODE) == 0) {
        // mkdir's mode is cut by the umask; a folder we made is the player's alone whatever it is.
        ::chmod(path.c_str(), FOLDER_MODE);
    } else if (errno != EEXIST) {
        problem = std::strerror(errno);
        return false;
    }
    if (!fs::is_directory(path, ec)) {
        problem = "it is there but not a folder";
        return false;
    }
    return true;
}

std::string NotRegularReason(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    return NotRegular(info.st_mode);
}

} // namespace DataFiles

} // namespace kw
