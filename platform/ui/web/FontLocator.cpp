// The page has no fontconfig: its fonts are packed at the paths the desktop knows them by, so the known
// locations are all there is to look at.
#include "platform/ui/FontLocator.h"

#include <filesystem>

namespace kw {

std::optional<FontFile> FontLocator::ByFamily(const std::string&, bool) {
    return std::nullopt;
}

FontFile FontLocator::Find(const std::string&, bool, std::span<const char* const> knownPaths) {
    std::error_code ec;
    for (const char* path : knownPaths) {
        if (std::filesystem::is_regular_file(path, ec)) return FontFile{path, 0};
    }
    return knownPaths.empty() ? FontFile{} : FontFile{knownPaths.front(), 0};
}

} // namespace kw
