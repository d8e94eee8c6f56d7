/*
 * Turns keys into text by indexing one table with the enum's value, and text into keys by
 * searching that table.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>

namespace kw {

namespace {

// Same order as KeyCode: a key inserted before F1 without its name here shifts the names after it
// and leaves a null last entry.
constexpr std::array<const char*, KEY_CODE_COUNT> NAMES = {
    "None", "Space", "Return", "Escape", "Q",         "W",          "E",       "R",
    "F",    "A",     "S",      "D",      "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "F1",
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, which a plain char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

const char* KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < KEY_CODE_COUNT ? NAMES[i] : "?";
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (int i = 1; i < KEY_CODE_COUNT; ++i) {
        if (EqualsIgnoreCase(name, NAMES[i])) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

} // namespace kw
