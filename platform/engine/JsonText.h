#pragma once
// Parses JSON text without letting any error of the JSON library escape: a syntax error, a number too large
// for a double or text that is not UTF-8 all come back as a reason and the byte where it was found.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

struct JsonTextError {
    std::size_t offset = 0; // byte of the text where the fault was found, counted from 0
    std::string reason;     // what is wrong, without the library's own prefix and position
};

// Fills out and returns nothing, or leaves out untouched and returns the fault.
std::optional<JsonTextError> ParseJsonText(std::string_view text, nlohmann::json& out);

} // namespace kw
