/*
 * Turns the events an InputState reports into a text script, one JSON object per line, and reads
 * such a script's first line back for a replay. Start opens the script, copies the save and writes
 * the header; Attach then routes fed input to OnFed, while pause, focus and quit come in as sink
 * calls that are written and passed on to the inner sink. Event lines go through WriteLine, which
 * keeps a failed write in _failed until Finish reports it. ReadHeader and AdoptRecordedSettings
 * need no recorder and serve the replaying run.
 */
#include "app/kernelworks/SessionRecorder.h"

#include "app/kernelworks/CommandLine.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Time.h"
#include "platform/input/KeyCode.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kw {

namespace {

namespace fs = std::filesystem;
using Line = nlohmann::ordered_json;

// The engine's and the services' own files are not part of the player's save.
bool IsSaveFile(const fs::path& p) {
    const std::string name = p.filename().string();
    auto startsWith = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        // The length test must come first: for the name "a" and ".tmp", 1 - 4 would wrap to a huge
        // position and compare would throw.
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    // Matching by prefix also leaves out companions such as "events.db-journal".
    return !startsWith("kernelworks.log") && !startsWith("events.db") && !endsWith(".tmp");
}

bool CopySave(const fs::path& dataDir, const fs::path& target, const fs::path& recording,
              std::string& error) {
    std::error_code ec;
    // An older folder of the same name is emptied first, or files from an earlier recording would
    // mix into this starting save.
    if (fs::is_directory(target)) fs::remove_all(target, ec);
    if (!ec) fs::create_directories(target, ec);
    if (ec) {
        error = "cannot make the folder " + target.string() + " for the starting save: " + ec.message();
        return false;
    }
    if (!fs::is_directory(dataDir)) return true; // a first start: nothing saved yet
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        if (!entry.is_regular_file(ec) || !IsSaveFile(entry.path())) continue;
        // Start has already created the recording, and it may lie in the data folder itself, where
        // it would be copied as if it were part of the save.
        if (fs::equivalent(entry.path(), recording, ec)) continue;
        fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing,
                      ec);
        if (ec) {
            error = "cannot copy the starting save " + entry.path().string() + " to " + target.string() +
                    ": " + ec.message();
            return false;
        }
    }
    // When the folder cannot be opened the iterator starts at its end, so the loop body never runs
    // and the error shows only here.
    if (ec) {
        error = "cannot read the data folder " + dataDir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<SessionRecorder> SessionRecorder::Start(const std::string& file, const Header& header,
                                                        const std::string& dataDir,
                                                        IApplicationEventSink& inner, std::string& error) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<SessionRecorder> r(new SessionRecorder(file, inner));
    r->_out.open(file, std::ios::binary | std::ios::trunc);
    if (!r->_out) {
        error = "--record " + file + ": cannot write (" + std::strerror(errno) + ")";
        return nullptr;
    }
    const fs::path savePath = fs::path(file).string() + SAVE_SUFFIX;
    if (!CopySave(dataDir, savePath, file, error)) return nullptr;
    Line h;
    h["seed"] = header.seed;
    h["scene"] = header.scene;
    // Only the folder's name is stored, not its path, so the recording and its save can be moved
    // together: "runs/a.txt" gives "a.txt.save".
    h["save"] = savePath.filename().string();
    r->_out << HEADER_PREFIX << h.dump() << "\n"
            << "# replay: copy the save folder, then --headless --data-dir COPY --input "
            << fs::path(file).filename().string() << "\n";
    // Flushing before the test brings out write errors that would otherwise stay hidden in the
    // buffer.
    r->_out.flush();
    if (!r->_out) {
        error = "--record " + file + ": cannot write";
        return nullptr;
    }
    return r;
}

// The observer holds this pointer, so it has to go before the recorder does. After Finish _state
// is null and nothing is left to detach; without Finish, the attached state must still be alive
// here.
SessionRecorder::~SessionRecorder() {
    if (_state) _state->SetObserver(nullptr);
}

void SessionRecorder::Attach(InputState& state) {
    _state = &state;
    state.SetObserver([this](const InputState::FedEvent& e) { OnFed(e); });
}

// Gives the lowest id not held down: with 0, 1 and 3 down it returns 2.
int SessionRecorder::FreeScriptTouchId() const {
    int id = 0;
    while (_touches.count(id))
        ++id;
    return id;
}

void SessionRecorder::OnFed(const InputState::FedEvent& e) {
    using K = InputState::EventKind;
    switch (e.kind) {
    case K::TouchDown:
        _touches.insert(e.code);
        WriteTouch("down", e.time, e.code, e.position);
        break;
    case K::TouchMove:
        WriteTouch("move", e.time, e.code, e.position);
        break;
    case K::TouchUp:
    case K::TouchCancel:
        // Scripts know no cancel; a lift where the finger was is the nearest the game can be shown.
        _touches.erase(e.code);
        WriteTouch("up", e.time, e.code, e.position);
        break;
    case K::MouseDown:
        // Button 0 is a touch; the other buttons and a click while fingers are down do not reach the game.
        if (e.code != 0) break;
        // A second down without an up between keeps the id of the touch already held.
        if (!_mouseTouch) {
            if (!_touches.empty()) break;
            _mouseTouch = FreeScriptTouchId();
            _touches.insert(*_mouseTouch);
        }
        WriteTouch("down", e.time, *_mouseTouch, e.position);
        break;
    case K::MouseMove:
        // A hover moves only the pointer, which the game does not read.
        if (_mouseTouch) WriteTouch("move", e.time, *_mouseTouch, e.position);
        break;
    case K::MouseUp:
        // A click ignored at its press has no _mouseTouch, so its release writes nothing and the
        // script gets no lift without a press.
        if (e.code != 0 || !_mouseTouch) break;
        _touches.erase(*_mouseTouch);
        WriteTouch("up", e.time, *_mouseTouch, e.position);
        _mouseTouch.reset();
        break;
    case K::KeyDown:
    case K::KeyUp: {
        Line l;
        l["t"] = e.time;
        l["type"] = "key";
        l["key"] = KeyCodeName(static_cast<KeyCode>(e.code));
        l["down"] = e.kind == K::KeyDown;
        WriteLine(l.dump());
        break;
    }
    }
}

void SessionRecorder::WriteTouch(const char* type, double time, int id,
                                 const std::optional<Vector2>& position) {
    Line l;
    l["t"] = time;
    l["type"] = type;
    l["id"] = id;
    // An event without a position gets no x and y, rather than an invented point.
    if (position) {
        l["x"] = position->x;
        l["y"] = position->y;
    }
    WriteLine(l.dump());
}

void SessionRecorder::WriteLine(const std::string& line) {
    // Flushed at once: a session that ends in a crash still leaves the events that led to it.
    _out << line << "\n";
    _out.flush();
    if (!_out) _failed = true;
    ++_written;
}

// Between frames the event is stamped for the coming one: with the last frame at 2.00 and a delta
// of 0.02 it gets 2.02.
double SessionRecorder::AppEventTime() const {
    if (!_state) return Time::time;
    return _state->InFrame() ? _state->FrameTime() : _state->FrameTime() + double(Time::deltaTime);
}

// The line is on its way to the file before the inner sink reacts, so a crash in that reaction
// still leaves the pause recorded.
void SessionRecorder::OnPause(bool paused) {
    Line l;
    l["t"] = AppEventTime();
    l["pause"] = paused;
    WriteLine(l.dump());
    _inner.OnPause(paused);
}

// Focus matters to the game: components hear it (the cross-promotion clip draws a new one on focus).
void SessionRecorder::OnFocus(bool focused) {
    Line l;
    l["t"] = AppEventTime();
    l["focus"] = focused;
    WriteLine(l.dump());
    _inner.OnFocus(focused);
}

void SessionRecorder::OnQuitRequested() {
    // Repeated requests all reach the inner sink, but the script gets a single quit.
    if (!_quitWritten) {
        // The loop stops before another frame starts, so a quit always belongs to the frame last polled.
        Line l;
        l["t"] = _state ? _state->FrameTime() : 0.0;
        l["quit"] = true;
        WriteLine(l.dump());
        _quitWritten = true;
    }
    _inner.OnQuitRequested();
}

// Call it once, after the last event. The stream is closed before the test because closing can
// itself fail, and closing it a second time would count as a failure.
bool SessionRecorder::Finish(std::string& error) {
    if (!_quitWritten && _state) {
        Line l;
        l["t"] = _state->FrameTime();
        l["quit"] = true;
        WriteLine(l.dump());
        _quitWritten = true;
    }
    if (_state) _state->SetObserver(nullptr);
    _state = nullptr;
    _out.close();
    if (_failed || _out.fail()) {
        error = "--record " + _file + ": the recording could not be written completely";
        return false;
    }
    return true;
}

std::optional<SessionRecorder::Header> SessionRecorder::ReadHeader(const std::string& file,
                                                                   std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first)) return std::nullopt; // the script loader reports a missing file
    const std::string prefix = HEADER_PREFIX;
    // A script without the prefix is no error: error stays as it was, which is how callers tell it
    // from a damaged header.
    if (first.rfind(prefix, 0) != 0) return std::nullopt;
    Header h;
    try {
        nlohmann::json j;
        // The parser counts from the end of the prefix, so its 22 characters are added: offset 5
        // is reported as byte 27 of the line.
        if (auto fault = ParseJsonText(first.substr(prefix.size()), j))
            throw std::runtime_error(fault->reason + " at byte " +
                                     std::to_string(prefix.size() + fault->offset));
        if (!j.is_object()) throw std::runtime_error("expected a JSON object");
        // A missing key makes at() throw, which ends in the same catch as the checks below. The
        // range is tested on the wide value, since 4294967296 narrowed to unsigned would pass as
        // 0.
        const auto& seed = j.at("seed");
        if (!seed.is_number_unsigned() || seed.get<unsigned long long>() > 0xffffffffull)
            throw std::runtime_error("\"seed\" must be a whole number from 0 to 4294967295");
        const auto& scene = j.at("scene");
        if (!scene.is_number_integer() || scene.get<long long>() < 0 || scene.get<long long>() > 1000000)
            throw std::runtime_error("\"scene\" must be a build index >= 0");
        h.seed = unsigned(seed.get<unsigned long long>());
        h.scene = scene.get<int>();
        // The save name is optional; when absent or not a string it stays empty.
        if (j.contains("save") && j["save"].is_string()) h.save = j["save"].get<std::string>();
    } catch (const std::exception& e) {
        error = "input script " + file + " line 1: damaged session header: " + e.what();
        return std::nullopt;
    }
    return h;
}

bool SessionRecorder::AdoptRecordedSettings(CommandLine& options, std::string& error) {
    if (options.inputFile.empty()) return true;
    auto header = ReadHeader(options.inputFile, error);
    // Relies on error being empty on entry: a plain script then returns true with the options
    // untouched, and only a damaged header returns false.
    if (!header) return error.empty();
    if (!options.seedGiven)
        options.seed = header->seed;
    else if (options.seed != header->seed)
        std::fprintf(
            stderr,
            "kernelworks: --seed %u differs from the recorded session's seed %u; the replay will differ\n",
            options.seed, header->seed);
    if (!options.scene) options.scene = header->scene;
    return true;
}

} // namespace kw
