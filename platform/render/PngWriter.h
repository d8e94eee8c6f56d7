#pragma once
// Saves RGBA8 pixels (row 0 at the top) as a PNG file.
#include "platform/render/Image.h"

#include <cstdint>
#include <string>

namespace kw {

class PngWriter {
  public:
    // False with error set (naming the file) when the arguments are bad or the file cannot be written.
    static bool Write(const std::string& path, int width, int height, const uint8_t* rgba,
                      std::string& error);
    static bool Write(const std::string& path, const Image& image, std::string& error);
};

} // namespace kw
