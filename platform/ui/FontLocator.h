#pragma once
// Finds installed font files by family name through fontconfig, with known file locations as a fallback.
#include "platform/ui/FontFile.h"

#include <optional>
#include <span>
#include <string>

namespace kw {

class FontLocator {
  public:
    // The file fontconfig has for exactly this family (and a bold face when asked); nothing if the family is
    // not installed, rather than fontconfig's nearest substitute.
    static std::optional<FontFile> ByFamily(const std::string& family, bool bold);

    // ByFamily, else the first of knownPaths that exists, else knownPaths' first entry so that opening it
    // fails with an error naming the file the game expected.
    static FontFile Find(const std::string& family, bool bold, std::span<const char* const> knownPaths);
};

} // namespace kw
