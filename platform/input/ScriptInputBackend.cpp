/*
 * Turns text with one JSON object per line into a time-ordered event list, then replays that list
 * into the InputState frame by frame. LoadFile reads the whole file and hands the text to Parse,
 * which gives each line to ParseLine. All checking happens while loading, so Poll and ApplyEvent
 * report no errors and rely on the list being valid. A bad line travels as an exception up to
 * Parse, which turns it into a message and a null result. Playback only moves _next forwards, so
 * one object plays its script once.
 */
#include "platform/input/ScriptInputBackend.h"

#include "platform/engine/JsonText.h"
#include "platform/input/IApplicationEventSink.h"
#include "platform/input/InputState.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include <sys/stat.h>

namespace kw {

namespace {

using Json = nlohmann::json;

// Absorbs rounding in summed frame times: ten steps of 0.1 add up to 0.9999999999999999, and an
// event at t 1 must still play on that frame.
constexpr double TIME_SLACK = 1e-9;

struct TypeInfo {
    std::string_view name;
    ScriptInputBackend::EventType type;
    std::initializer_list<std::string_view> fields; // besides "t" and "type"
};

// ParseLine picks the app row by its index, 5, so a new row goes after it or that index changes
// too.
const TypeInfo TYPES[] = {
    {"down", ScriptInputBackend::EventType::Down, {"x", "y", "id"}},
    {"move", ScriptInputBackend::EventType::Move, {"x", "y", "id"}},
    {"up", ScriptInputBackend::EventType::Up, {"x", "y", "id"}},
    {"tap", ScriptInputBackend::EventType::Tap, {"x", "y", "id"}},
    {"key", ScriptInputBackend::EventType::Key, {"key", "down"}},
    {"app", ScriptInputBackend::EventType::App, {"pause", "focus", "quit"}},
};

// Uses the stream's default six significant digits, so 12.3456789 is shown as 12.3457.
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Returns a view into s, so the text must outlive it. Stripping \r lets files with Windows line
// ends parse.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Throws the message for the current line; the caller adds the file and line.
struct LineError {
    std::string what;
};

// Callers check that the field exists first; otherwise at() throws a Json::exception, which Parse
// also catches but words less clearly.
double RequireNumber(const Json& obj, const char* field) {
    const Json& v = obj.at(field);
    if (!v.is_number())
        throw LineError{std::string("\"") + field + "\" must be a number, got " + JsonExcerpt(v)};
    double d = v.get<double>();
    // An infinite time would never come due and would block every event after it, and a NaN would
    // slip through the comparisons in ParseLine.
    if (!std::isfinite(d)) throw LineError{std::string("\"") + field + "\" must be finite"};
    return d;
}

bool RequireBool(const Json& obj, const char* field) {
    const Json& v = obj.at(field);
    if (!v.is_boolean())
        throw LineError{std::string("\"") + field + "\" must be true or false, got " + JsonExcerpt(v)};
    return v.get<bool>();
}

// Leaves e.line at 0 for Parse to fill in. previousTime counts only when hasPrevious is true, so
// the first event may have any time from 0.
ScriptInputBackend::Event ParseLine(std::string_view text, double previousTime, bool hasPrevious) {
    Json obj;
    if (auto fault = ParseJsonText(text, obj))
        throw LineError{"not valid JSON at column " + std::to_string(fault->offset + 1) + ": " + fault->reason};
    if (!obj.is_object()) throw LineError{"expected a JSON object, got " + JsonExcerpt(obj)};

    ScriptInputBackend::Event e;
    if (!obj.contains("t")) throw LineError{"missing \"t\" (time in seconds)"};
    e.time = RequireNumber(obj, "t");
    if (e.time < 0) throw LineError{"\"t\" must not be negative, got " + Number(e.time)};
    // Poll stops at the first event not yet due, so the list must be sorted. Equal times are fine:
    // after 2.5, another 2.5 is accepted and 2.4 is refused.
    if (hasPrevious && e.time < previousTime)
        throw LineError{"time " + Number(e.time) + " is before the previous event's " + Number(previousTime) +
                        " (times must not decrease)"};

    const TypeInfo* info = nullptr;
    if (obj.contains("type")) {
        const Json& t = obj["type"];
        if (!t.is_string()) throw LineError{"\"type\" must be a string, got " + JsonExcerpt(t)};
        std::string name = t.get<std::string>();
        for (const auto& ti : TYPES)
            if (ti.name == name) info = &ti;
        if (!info)
            throw LineError{"unknown type \"" + name + "\" (expected down, move, up, tap, key or app)"};
    } else if (obj.contains("pause") || obj.contains("focus") || obj.contains("quit")) {
        info = &TYPES[5];
    } else {
        throw LineError{"missing \"type\" (down, move, up, tap, key or app)"};
    }
    e.type = info->type;

    // Refusing stray fields makes a misspelling such as "dwon" on a key event fail, instead of
    // silently playing as a press and release.
    for (const auto& [field, value] : obj.items()) {
        if (field == "t" || field == "type") continue;
        bool allowed = false;
        for (auto f : info->fields)
            allowed = allowed || f == field;
        if (!allowed)
            throw LineError{"field \"" + field + "\" does not belong on a " + std::string(info->name) +
                            " event"};
    }

    using T = ScriptInputBackend::EventType;
    switch (e.type) {
    case T::Down:
    case T::Move:
    case T::Up:
    case T::Tap: {
        bool hasX = obj.contains("x"), hasY = obj.contains("y");
        if (hasX != hasY) throw LineError{std::string("\"") + (hasX ? "y" : "x") + "\" is missing"};
        // ApplyEvent dereferences position unchecked for down, move and tap, so they must not get
        // past here without one. An up may omit it and ends where the touch last was.
        if (!hasX && e.type != T::Up)
            throw LineError{"a " + std::string(info->name) + " event needs \"x\" and \"y\""};
        if (hasX)
            e.position = Vector2{static_cast<float>(RequireNumber(obj, "x")),
                                 static_cast<float>(RequireNumber(obj, "y"))};
        if (obj.contains("id")) {
            const Json& id = obj["id"];
            // The type test comes first because get would throw on a string; it also refuses 1.0,
            // which JSON stores as a float. The upper bound keeps the value within int.
            if (!id.is_number_integer() || id.get<long long>() < 0 || id.get<long long>() > 1000000)
                throw LineError{"\"id\" must be a whole number from 0, got " + JsonExcerpt(id)};
            e.id = id.get<int>();
        }
        break;
    }
    case T::Key: {
        if (!obj.contains("key")) throw LineError{"a key event needs \"key\""};
        const Json& k = obj["key"];
        if (!k.is_string()) throw LineError{"\"key\" must be a string, got " + JsonExcerpt(k)};
        auto code = KeyCodeFromName(k.get<std::string>());
        if (!code) throw LineError{"unknown key \"" + k.get<std::string>() + "\""};
        e.key = *code;
        // Left unset when absent, which ApplyEvent reads as a press followed by a release.
        if (obj.contains("down")) e.down = RequireBool(obj, "down");
        break;
    }
    case T::App:
        if (obj.contains("pause")) e.pause = RequireBool(obj, "pause");
        if (obj.contains("focus")) e.focus = RequireBool(obj, "focus");
        if (obj.contains("quit")) {
            e.quit = RequireBool(obj, "quit");
            if (!e.quit) throw LineError{"\"quit\" can only be true"};
        }
        if (!e.pause && !e.focus && !e.quit)
            throw LineError{"an app event needs \"pause\", \"focus\" or \"quit\""};
        break;
    }
    return e;
}

} // namespace

std::unique_ptr<ScriptInputBackend> ScriptInputBackend::LoadFile(const std::string& path,
                                                                 std::string& error) {
    // A folder opens as a stream on Linux and reads as nothing, which would play an empty script.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "input script " + path + ": cannot open (" + std::strerror(errno) + ")";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "input script " + path + ": " + (S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file") +
                ", not a script file";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "input script " + path + ": cannot open (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::string text;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    // The error state and errno are saved before fclose, which may overwrite errno.
    const bool failed = std::ferror(file) != 0;
    const int err = errno;
    std::fclose(file);
    if (failed) {
        error = "input script " + path + ": cannot read (" + std::strerror(err) + ")";
        return nullptr;
    }
    return Parse(text, path, error);
}

std::unique_ptr<ScriptInputBackend> ScriptInputBackend::Parse(std::string_view text, const std::string& name,
                                                              std::string& error) {
    auto script = std::make_unique<ScriptInputBackend>();
    script->_name = name;
    int lineNo = 0;
    size_t pos = 0;
    // With <=, a last line lacking a newline is still read: for "a\nb", pos goes 0, 2, 4 and the
    // loop ends. A final newline just adds one empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        // Skipped lines have already been counted, so reported numbers match what an editor shows.
        if (line.empty() || line.front() == '#') continue;
        try {
            bool hasPrevious = !script->_events.empty();
            Event e = ParseLine(line, hasPrevious ? script->_events.back().time : 0.0, hasPrevious);
            e.line = lineNo;
            script->_events.push_back(e);
        } catch (const LineError& le) {
            error = "input script " + name + " line " + std::to_string(lineNo) + ": " + le.what;
            // One bad line discards the whole script, including the events already parsed.
            return nullptr;
        } catch (const Json::exception& je) {
            error = "input script " + name + " line " + std::to_string(lineNo) + ": " + je.what();
            return nullptr;
        }
    }
    return script;
}

void ScriptInputBackend::Poll(InputState& state, double time) {
    // A slow frame catches up in one call: at time 0.25, events at 0.1 and 0.2 both apply. _next
    // advances before ApplyEvent runs, so Finished is already true while the last event is
    // delivered.
    while (_next < _events.size() && _events[_next].time <= time + TIME_SLACK)
        ApplyEvent(state, _events[_next++]);
}

void ScriptInputBackend::ApplyEvent(InputState& state, const Event& e) {
    switch (e.type) {
    case EventType::Down:
        state.TouchDown(e.id, *e.position);
        break;
    case EventType::Move:
        state.TouchMove(e.id, *e.position);
        break;
    case EventType::Up:
        if (e.position)
            state.TouchUp(e.id, *e.position);
        else
            state.TouchUp(e.id);
        break;
    case EventType::Tap:
        // The state holds the release to the next frame.
        state.TouchDown(e.id, *e.position);
        state.TouchUp(e.id, *e.position);
        break;
    case EventType::Key:
        // Both tests pass when down is absent, giving a press then a release; true runs only the
        // first and false only the second.
        if (!e.down || *e.down) state.KeyDown(e.key);
        if (!e.down || !*e.down) state.KeyUp(e.key);
        break;
    case EventType::App:
        // One app event may carry several fields; they are delivered as pause, focus, then quit,
        // whatever their order in the line.
        if (e.pause && _sink) _sink->OnPause(*e.pause);
        if (e.focus && _sink) _sink->OnFocus(*e.focus);
        if (e.quit) {
            // Recorded even without a sink, and before the callback, so QuitRequested already
            // answers true inside it.
            _quit = true;
            if (_sink) _sink->OnQuitRequested();
        }
        break;
    }
}

} // namespace kw
