#include "platform/engine/JsonText.h"

#include <exception>
#include <memory>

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

// Thrown by the parser callback, which knows the depth but not the byte.
struct TooDeep {};

// The byte of the bracket that opens level MAX_JSON_DEPTH + 1. Only called after the parser has read the
// text up to there, so the text before it is valid JSON and strings are the only thing to step over.
std::size_t TooDeepOffset(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

// Takes characters up to a cap, then stops the serializer by throwing: a huge value is never dumped whole.
class CappedOutput : public nlohmann::detail::output_adapter_protocol<char> {
  public:
    struct Full {};
    CappedOutput(std::string& out, std::size_t cap) : _out(out), _cap(cap) {}
    void write_character(char c) override {
        if (_out.size() >= _cap) throw Full{};
        _out.push_back(c);
    }
    void write_characters(const char* s, std::size_t length) override {
        for (std::size_t i = 0; i < length; ++i)
            write_character(s[i]);
    }

  private:
    std::string& _out;
    std::size_t _cap;
};

// Cuts before a UTF-8 continuation byte, so an excerpt is still valid text.
std::size_t CharBoundary(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

} // namespace

std::optional<JsonTextError> ParseJsonText(std::string_view text, json& out) {
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
        // depth counts the containers already open around this one.
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= MAX_JSON_DEPTH)
            throw TooDeep{};
        return true;
    };
    try {
        out = json::parse(text, limitDepth);
        return std::nullopt;
    } catch (const TooDeep&) {
        return JsonTextError{TooDeepOffset(text), "nested deeper than " + std::to_string(MAX_JSON_DEPTH) +
                                                      " levels of arrays and objects"};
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

std::string JsonExcerpt(const json& value, std::size_t maxChars) {
    std::string text;
    bool cut = false;
    try {
        auto output = std::make_shared<CappedOutput>(text, maxChars + 1);
        nlohmann::detail::serializer<json> writer(output, ' ', json::error_handler_t::replace);
        writer.dump(value, false, false, 0);
    } catch (const CappedOutput::Full&) {
        cut = true;
    } catch (const std::exception&) {
        cut = true;
    }
    if (!cut && text.size() <= maxChars) return text;
    text.resize(CharBoundary(text, std::min(text.size(), maxChars)));
    text += "...";
    if (value.is_array() || value.is_object())
        text += " (" + std::to_string(value.size()) + (value.is_array() ? " elements)" : " members)");
    return text;
}

std::string TextExcerpt(std::string_view text, std::size_t maxChars) {
    if (text.size() <= maxChars) return std::string(text);
    return std::string(text.substr(0, CharBoundary(text, maxChars))) + "... (" + std::to_string(text.size()) +
           " bytes)";
}

} // namespace kw
