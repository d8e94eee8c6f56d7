#pragma once
// Opening the files of the data folder (save, log, event store) so that a planted file cannot take them
// over: never through a symbolic link, never blocking on a FIFO, never anything but a regular file, and
// readable by the player alone (files 0600, the folder 0700) whatever the umask.
#include <string>

namespace kw {

struct DataFile {
    int fd = -1;         // an open descriptor, or -1
    int error = 0;       // errno of the failure; ENOENT when a file to read is missing
    std::string problem; // why it failed, for a message that names the file
    bool Ok() const { return fd >= 0; }
};

namespace DataFiles {

inline constexpr unsigned FILE_MODE = 0600;
inline constexpr unsigned FOLDER_MODE = 0700;

// An existing regular file, for reading.
DataFile OpenForReading(const std::string& path);
// A regular file for appending, created 0600 when missing.
DataFile OpenForAppending(const std::string& path);
// A file made anew (O_EXCL), 0600, for writing. Whatever was left under that name (a file of a save that
// was killed, a link, a FIFO) is removed first; a link is removed, never followed.
DataFile CreateFresh(const std::string& path);
// Creates path 0700 (and its missing parents) when it does not exist; an existing folder is left as it is.
// False with the reason in problem.
bool MakeFolder(const std::string& path, std::string& problem);
// "it is a symbolic link ...", "it is a FIFO ...", ... for a path that is there but not a regular file;
// empty when it is a regular file or missing.
std::string NotRegularReason(const std::string& path);

} // namespace DataFiles

} // namespace kw
