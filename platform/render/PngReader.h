#pragma once
// Loads a PNG file of any colour type into RGBA8 pixels, row 0 at the top.
#include "platform/render/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kw {

class PngReader {
  public:
    // False with error set (naming the file and the problem) for a missing, unreadable or malformed file.
    static bool Read(const std::string& path, Image& out, std::string& error);
    // The same from PNG bytes already in memory; name appears in errors.
    static bool Decode(const uint8_t* data, size_t size, const std::string& name, Image& out,
                       std::string& error);
};

} // namespace kw
