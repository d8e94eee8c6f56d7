#pragma once
// Where one font face lives: a file and the face's index inside it (collections such as .ttc hold several).
#include <string>

namespace kw {

struct FontFile {
    std::string path;
    int faceIndex = 0;

    bool Empty() const { return path.empty(); }
    bool operator==(const FontFile&) const = default;
};

} // namespace kw
