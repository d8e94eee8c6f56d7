/*
 * Writes RGBA8 pixels through libpng's simplified API. The Image overload checks that the buffer
 * matches the stated size, then calls the raw pointer overload, which does the writing and removes
 * the file again if that fails.
 */
#include "platform/render/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kw {

bool PngWriter::Write(const std::string& path, int width, int height, const uint8_t* rgba,
                      std::string& error) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        error = "cannot write PNG '" + path + "': bad image " + std::to_string(width) + " x " +
                std::to_string(height) + (rgba ? "" : " with no pixels");
        return false;
    }
    // Opening with "wb" empties an existing file, so the arguments are checked before this point.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        error = "cannot write PNG '" + path + "': " + std::strerror(errno);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_stdio(&image, file.get(), 0, rgba, 0, nullptr) != 0;
    // Buffered bytes may reach the disk only here, so a full disk can show up after libpng has
    // reported success. The message is then empty and errno supplies the reason.
    if (ok) ok = std::fflush(file.get()) == 0;
    if (!ok) {
        error =
            "cannot write PNG '" + path + "': " + (image.message[0] ? image.message : std::strerror(errno));
        png_image_free(&image);
        // The file is closed before it is removed, since some platforms cannot delete an open
        // file.
        file.reset();
        std::remove(path.c_str());
        return false;
    }
    return true;
}

bool PngWriter::Write(const std::string& path, const Image& image, std::string& error) {
    // Negative sides count as zero. A 2 x 3 image needs 24 bytes; an empty 0 x 0 image passes here
    // and is refused by the other overload.
    if (image.rgba.size() != static_cast<size_t>(std::max(image.width, 0)) * std::max(image.height, 0) * 4) {
        error = "cannot write PNG '" + path + "': " + std::to_string(image.rgba.size()) + " bytes for a " +
                std::to_string(image.width) + " x " + std::to_string(image.height) + " image";
        return false;
    }
    return Write(path, image.width, image.height, image.rgba.data(), error);
}

} // namespace kw
