/*
 * Converts between UTF-8 bytes and codepoints. Decoding takes the sequence length and the allowed
 * range of the second byte from the lead byte, then gathers six bits from each continuation byte.
 * Malformed input does not stop either direction: it becomes a replacement character, and decoding
 * also counts the bytes and notes the first offset.
 */
#include "platform/ui/TextDecoder.h"

namespace kw {

TextDecoder::Result TextDecoder::DecodeUtf8(std::string_view bytes) {
    Result r;
    DecodeUtf8(bytes, r);
    return r;
}

void TextDecoder::DecodeUtf8(std::string_view bytes, Result& r) {
    r.text.clear();
    r.invalidBytes = 0;
    r.firstInvalid = std::string_view::npos;
    // Each codepoint uses up at least one byte, so the text cannot outgrow this reservation.
    r.text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    auto replace = [&](std::size_t start, std::size_t length) {
        if (r.firstInvalid == std::string_view::npos) r.firstInvalid = start;
        r.invalidBytes += static_cast<int>(length);
        r.text.push_back(REPLACEMENT);
    };
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            r.text.push_back(b);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        // Bounds on the second byte encode the overlong, surrogate and > U+10FFFF exclusions.
        unsigned char lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms of ASCII; they fall
        // to the last branch with stray continuation bytes.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
            // E0 80 80 would be an overlong zero, so the second byte must be at least A0; ED A0
            // would begin a surrogate, so after ED it may reach only 9F.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            replace(i, 1);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 1; k < length; ++k, ++j) {
            unsigned char c = j < n ? p[j] : 0;
            unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
            if (j >= n || c < min || c > max) {
                ok = false;
                break;
            }
            // E4 BD A0 starts as 4, becomes 0x13D, then 0x4F60.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok) {
            r.text.push_back(cp);
        } else {
            // The valid prefix of a broken sequence is one replacement; the byte that broke it is read anew.
            replace(i, j - i);
        }
        // j is at least i + 1, so the loop always advances. For E4 BD 41 it stops on 41: two
        // invalid bytes, one replacement, then a plain A.
        i = j;
    }
}

std::string TextDecoder::EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Replaced before the length is chosen, so the branches below see only scalar values.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace kw
