/*
 * Decodes PNG data with libpng's simplified API. Read and Decode differ only in where the bytes
 * come from: each parses the header, then hands the image to Finish, which checks the size and
 * converts the pixels. The caller's image is written only after everything has succeeded, so a
 * failure leaves it untouched.
 */
#include "platform/render/PngReader.h"

#include "platform/render/IRenderer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kw {

namespace {

bool Finish(png_image& image, const std::string& name, Image& out, std::string& error) {
    // The size comes from the header, so it is checked before it decides how much memory to
    // allocate.
    if (image.width == 0 || image.height == 0 || image.width > IRenderer::MAX_TEXTURE_SIZE ||
        image.height > IRenderer::MAX_TEXTURE_SIZE) {
        error = "cannot read PNG '" + name + "': size " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " is not supported";
        png_image_free(&image);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts
    // grey, palette or 16-bit input. A 2 x 2 image needs 16 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = "cannot read PNG '" + name + "': " + image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba = std::move(pixels);
    return true;
}

} // namespace

bool PngReader::Read(const std::string& path, Image& out, std::string& error) {
    // Closes the file on every return path. It has to stay open until Finish is done, because the
    // pixel rows are read from it there.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = "cannot read PNG '" + path + "': " + std::strerror(errno);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        error = "cannot read PNG '" + path + "': " + image.message;
        png_image_free(&image);
        return false;
    }
    return Finish(image, path, out, error);
}

bool PngReader::Decode(const uint8_t* data, size_t size, const std::string& name, Image& out,
                       std::string& error) {
    if (data == nullptr || size == 0) {
        error = "cannot read PNG '" + name + "': no data";
        return false;
    }
    png_image image{};
    // libpng refuses an image whose version is not set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = "cannot read PNG '" + name + "': " + image.message;
        png_image_free(&image);
        return false;
    }
    return Finish(image, name, out, error);
}

} // namespace kw
