#pragma once
// Parses JSON text without letting any error of the JSON library escape: a syntax error, a number too large
// for a double, text that is not UTF-8 or nesting past MAX_JSON_DEPTH all come back as a reason and the byte
// where it was found.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

// Arrays and objects inside one another. Our deepest document nests 16; the readers, the destructor and
// dump() recurse per level, so a document 65,000 deep would overflow the stack long before anything reads it.
inline constexpr int MAX_JSON_DEPTH = 256;

struct JsonTextError {
    std::size_t offset = 0; // byte of the text where the fault was found, counted from 0
    std::string reason;     // what is wrong, without the library's own prefix and position
};

// Fills out and returns nothing, or leaves out untouched and returns the fault.
std::optional<JsonTextError> ParseJsonText(std::string_view text, nlohmann::json& out);

// The value as compact JSON text, cut after about maxChars with "..." and the size left out, so a message
// never carries a whole huge value. Never throws (bytes that are not UTF-8 are replaced).
std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars = 80);
// The same for plain text.
std::string TextExcerpt(std::string_view text, std::size_t maxChars = 80);

} // namespace kw
