/*
 * Tests conversion between UTF-8 and code points, where malformed input never fails but turns into
 * replacement characters. Decoding also reports how many bytes were bad and where the first one
 * was.
 */
#include "platform/ui/TextDecoder.h"

#include <gtest/gtest.h>

using kw::TextDecoder;

namespace {
constexpr char32_t R = TextDecoder::REPLACEMENT;
constexpr auto NONE = std::string_view::npos;
} // namespace

TEST(TextDecoder, DecodesValidAndReplacesMalformedSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string text;
        // Counts bytes, not replacements: a character cut off after two bytes gives one R but
        // counts as 2.
        int invalidBytes;
        // An offset in bytes into the input, NONE when all of it is valid.
        std::size_t firstInvalid;
    };
    // Some literals are split in two because a hex escape swallows every hex digit after it:
    // "\x80b" would be read as one escape.
    const Case cases[] = {
        {"ascii", "1.5aa $", U"1.5aa $", 0, NONE},
        {"cjk", "添加爆米花", U"添加爆米花", 0, NONE},
        {"arrow between digits",
         "1\xE2\x9E\x9C"
         "2",
         U"1\u279C2", 0, NONE},
        {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600", 0, NONE},
        {"highest scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", 0, NONE},
        {"stray continuation",
         "a\x80"
         "b",
         {U'a', R, U'b'},
         1,
         1},
        {"byte never in UTF-8", "\xFF", {R}, 1, 0},
        {"overlong slash", "\xC0\xAF", {R, R}, 2, 0},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}, 3, 0},
        {"surrogate", "\xED\xA0\x80", {R, R, R}, 3, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, 4, 0},
        // A cut-off sequence is one replacement, and the byte that cut it is read on its own.
        {"truncated then ascii",
         "\xE6\xB7"
         "A",
         {R, U'A'},
         2,
         0},
        {"truncated at end", "ok\xE6\xB7", {U'o', U'k', R}, 2, 2},
        {"truncated then lead byte", "\xE6\xB7\xE6\xB7\xBB", {R, U'添'}, 2, 0},
    };
    for (const auto& c : cases) {
        auto r = TextDecoder::DecodeUtf8(c.bytes);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.invalidBytes, c.invalidBytes) << c.name;
        EXPECT_EQ(r.firstInvalid, c.firstInvalid) << c.name;
    }
}

TEST(TextDecoder, EncodeRoundTripsScalarsAndReplacesTheRest) {
    // Mixes characters of one, two, three and four bytes.
    const std::u32string text = U"添加 1\u279C2 \U0001F600 \u00E9";
    EXPECT_EQ(TextDecoder::DecodeUtf8(TextDecoder::EncodeUtf8(text)).text, text);
    // A surrogate and the first value past U+10FFFF have no UTF-8 form, so each becomes EF BF BD,
    // which is U+FFFD.
    EXPECT_EQ(TextDecoder::EncodeUtf8(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}
