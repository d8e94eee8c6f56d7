#pragma once
// The keys the game reads, and their names as scripts and logs write them.
#include <optional>
#include <string_view>

namespace kw {

enum class KeyCode {
    None,
    Space,
    Return,
    Escape,
    Q,
    W,
    E,
    R,
    F,
    A,
    S,
    D,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    F1, // opens the developer inspector
};

inline constexpr int KEY_CODE_COUNT = static_cast<int>(KeyCode::F1) + 1;

const char* KeyCodeName(KeyCode key);
// Case-insensitive; "None" and unknown names give nullopt.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

} // namespace kw
