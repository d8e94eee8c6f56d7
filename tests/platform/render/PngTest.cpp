/*
 * Checks PNG writing and reading against each other and against fixed bytes. A generated gradient
 * goes out through the writer and comes back both from disk and from memory, and must match byte
 * for byte. A handmade greyscale image checks the reader without the writer, so a mistake shared
 * by both cannot hide there. The last test feeds in bad input and looks for set fragments in the
 * error text. Files go into a directory that is made before each test and removed after it.
 */
#include "platform/render/PngReader.h"
#include "platform/render/PngWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kw::Image;
using kw::PngReader;
using kw::PngWriter;

namespace {

class PngTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The running test's name is part of the path, so tests with different names never see
        // each other's files.
        _dir = std::filesystem::temp_directory_path() /
               ("kw_png_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    std::string PathOf(const std::string& name) const { return (_dir / name).string(); }

  private:
    std::filesystem::path _dir;
};

// Both sides must be at least 2, because red and green divide by w - 1 and h - 1. Blue wraps past
// 255 on larger images: at 37 x 21 the last pixel has (36 + 20) * 7 = 392, stored as 136.
Image Gradient(int w, int h) {
    Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.Pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>((x + y) * 7);
            p[3] = static_cast<uint8_t>(255 - x); // varying alpha must survive unpremultiplied
        }
    return img;
}

} // namespace

TEST_F(PngTest, WriteThenReadGivesTheSamePixelsTopRowFirst) {
    Image src = Gradient(37, 21); // odd sizes catch row-stride mistakes
    std::string err;
    ASSERT_TRUE(PngWriter::Write(PathOf("g.png"), src, err)) << err;
    Image back;
    ASSERT_TRUE(PngReader::Read(PathOf("g.png"), back, err)) << err;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 21);
    EXPECT_EQ(back.rgba, src.rgba);
    EXPECT_EQ(back.Pixel(0, 0)[1], 0);    // top row has green 0
    EXPECT_EQ(back.Pixel(0, 20)[1], 255); // bottom row has green 255

    // The same bytes decode from memory.
    std::ifstream in(PathOf("g.png"), std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is read.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Image mem;
    ASSERT_TRUE(PngReader::Decode(bytes.data(), bytes.size(), "g.png", mem, err)) << err;
    EXPECT_EQ(mem.rgba, src.rgba);
}

TEST_F(PngTest, GreyscalePngExpandsToRgba) {
    // 2 x 1 8-bit greyscale PNG, pixels 0x00 and 0xff, made by hand.
    const uint8_t grey[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xd1, 0x49, 0x20, 0x56, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xf8, 0x0f, 0x00, 0x01, 0x02, 0x01,
        0x00, 0x42, 0xbe, 0xbc, 0x68, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    Image img;
    std::string err;
    ASSERT_TRUE(PngReader::Decode(grey, sizeof grey, "grey", img, err)) << err;
    ASSERT_EQ(img.rgba.size(), 8u);
    // Each grey sample is repeated in red, green and blue, and alpha is filled in as 255.
    EXPECT_EQ(img.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST_F(PngTest, FailuresNameTheFileAndTheProblem) {
    std::string err;
    Image img;
    struct ReadCase {
        const char* name;
        std::string contents; // empty: the file does not exist
        const char* expected;
    };
    // The cut file needs its explicit length of 20, since the literal holds zero bytes that would
    // otherwise end the string early.
    const ReadCase reads[] = {
        {"missing.png", "", "No such file"},
        {"text.png", "this is not a png at all", "text.png"},
        // A valid signature and header start, cut off before the image data.
        {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02", 20), "cut.png"},
    };
    for (const ReadCase& c : reads) {
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before the read below.
        if (!c.contents.empty()) std::ofstream(PathOf(c.name), std::ios::binary) << c.contents;
        // Without this, a message left by the previous case could satisfy the checks.
        err.clear();
        EXPECT_FALSE(PngReader::Read(PathOf(c.name), img, err)) << c.name;
        EXPECT_NE(err.find(c.name), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
    EXPECT_FALSE(PngReader::Decode(nullptr, 0, "empty", img, err));
    EXPECT_NE(err.find("'empty': no data"), std::string::npos) << err;

    Image src = Gradient(4, 4);
    std::string bad = PathOf("no/such/dir/out.png");
    EXPECT_FALSE(PngWriter::Write(bad, src, err));
    EXPECT_NE(err.find(bad), std::string::npos) << err;
    EXPECT_NE(err.find("No such file"), std::string::npos) << err;
    EXPECT_FALSE(PngWriter::Write(PathOf("zero.png"), 0, 4, src.rgba.data(), err));
    EXPECT_NE(err.find("bad image 0 x 4"), std::string::npos) << err;
    // A 4 x 4 image needs 4 * 4 * 4 = 64 bytes; dropping one leaves the 63 named in the message.
    src.rgba.pop_back();
    EXPECT_FALSE(PngWriter::Write(PathOf("short.png"), src, err));
    EXPECT_NE(err.find("63 bytes for a 4 x 4 image"), std::string::npos) << err;
    // A refused size must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(PathOf("zero.png")));
}
