#include "platform/engine/JsonText.h"

#include <exception>

namespace kw {

namespace {

using json = nlohmann::json;

// Drops "[json.exception.parse_error.101] " and "parse error at line 1, column 5: ": callers say where.
std::string CleanReason(const std::string& what) {
    std::string r = what;
    if (r.rfind("[json.exception.", 0) == 0) {
        std::size_t close = r.find("] ");
        if (close != std::string::npos) r = r.substr(close + 2);
    }
    if (r.rfind("parse error", 0) == 0) {
        std::size_t colon = r.find(": ");
        if (colon != std::string::npos) r = r.substr(colon + 2);
    }
    return r;
}

// Only the error callback matters: it hears the position of faults that the library reports without one
// (a number that overflows a double is thrown as out_of_range, which carries no byte).
struct WhereSax : json::json_sax_t {
    std::size_t position = 0;
    bool failed = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string& token, const nlohmann::detail::exception&) override {
        // pos counts the characters read up to the end of the bad token; name where the token starts.
        position = pos >= token.size() ? pos - token.size() : 0;
        failed = true;
        return false;
    }
};

std::size_t FaultPosition(std::string_view text) {
    WhereSax sax;
    try {
        json::sax_parse(text, &sax);
    } catch (const std::exception&) {
    }
    return sax.failed ? sax.position : 0;
}

} // namespace

std::optional<JsonTextError> ParseJsonText(std::string_view text, json& out) {
    try {
        out = json::parse(text);
        return std::nullopt;
    } catch (const json::parse_error& e) {
        // e.byte counts from 1 and points at the character that broke the parse.
        return JsonTextError{e.byte > 0 ? std::size_t(e.byte - 1) : 0, CleanReason(e.what())};
    } catch (const json::exception& e) {
        return JsonTextError{FaultPosition(text), CleanReason(e.what())};
    } catch (const std::exception& e) {
        // Out of memory on a huge document: no place to name.
        return JsonTextError{0, e.what()};
    }
}

} // namespace kw
