/*
 * Turns a family name into a font file and face index. Find asks ByFamily first, which builds a
 * fontconfig pattern, lets fontconfig pick the best match and then rejects a match of another
 * family or too light a weight. Only after that does Find test the known paths on disk.
 */
#include "platform/ui/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <memory>
#include <strings.h>

namespace kw {

namespace {
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
} // namespace

std::optional<FontFile> FontLocator::ByFamily(const std::string& family, bool bold) {
    // FcInit is idempotent; FcFini is never called because other parts of the process may hold fontconfig
    // objects.
    if (!FcInit()) return std::nullopt;
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects a pattern that has been through both the configuration's rules and the
    // default substitutions.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    // FcFontMatch always returns something; accept it only if it is the family that was asked for.
    bool familyMatches = false;
    FcChar8* name = nullptr;
    // A font can carry several family names, for instance one per language, so each is compared,
    // ignoring case.
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) {
            familyMatches = true;
            break;
        }
    }
    if (!familyMatches) return std::nullopt;
    // Stays regular if the match states no weight, so a bold request is then refused.
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
    if (bold && weight < FC_WEIGHT_BOLD) return std::nullopt;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // The path belongs to the match pattern, so it is copied into the result before the pattern is
    // destroyed.
    return FontFile{reinterpret_cast<const char*>(file), index};
}

FontFile FontLocator::Find(const std::string& family, bool bold, std::span<const char* const> knownPaths) {
    if (auto found = ByFamily(family, bold)) return *found;
    std::error_code ec;
    for (const char* path : knownPaths) {
        // The error_code overload makes an unreadable path count as absent instead of throwing.
        if (std::filesystem::is_regular_file(path, ec)) return FontFile{path, 0};
    }
    return knownPaths.empty() ? FontFile{} : FontFile{knownPaths.front(), 0};
}

} // namespace kw
