#pragma once
// Encodes UTF-8 and decodes it strictly, turning every malformed sequence into U+FFFD and remembering where
// it was.
#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

class TextDecoder {
  public:
    static constexpr char32_t REPLACEMENT = 0xFFFD;

    struct Result {
        std::u32string text;
        // Bytes that were replaced; a truncated sequence counts all of its bytes and yields one U+FFFD.
        int invalidBytes = 0;
        // Byte offset of the first malformed sequence, npos if there was none.
        std::size_t firstInvalid = std::string_view::npos;
    };

    // Rejects overlong forms, surrogates, codepoints past U+10FFFF and truncated sequences.
    static Result DecodeUtf8(std::string_view bytes);
    // The same into a result kept by the caller, whose text keeps its storage (a text redrawn every frame).
    static void DecodeUtf8(std::string_view bytes, Result& into);
    // Codepoints that are not scalar values are written as U+FFFD.
    static std::string EncodeUtf8(std::u32string_view text);
};

} // namespace kw
