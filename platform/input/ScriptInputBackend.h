#pragma once
// Replays a JSON-lines input script (touches, taps, keys, pause and quit) on the frames its times fall on.
#include "platform/engine/Vector2.h"
#include "platform/input/IInputBackend.h"
#include "platform/input/KeyCode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class IApplicationEventSink;

class ScriptInputBackend : public IInputBackend {
  public:
    enum class EventType { Down, Move, Up, Tap, Key, App };
    struct Event {
        double time = 0;
        EventType type = EventType::Tap;
        int line = 0;
        int id = 0;
        std::optional<Vector2> position; // pixels, origin bottom-left
        KeyCode key = KeyCode::None;
        std::optional<bool> down; // key: press or release; absent = press and release
        std::optional<bool> pause;
        std::optional<bool> focus;
        bool quit = false;
    };

    // An empty script; LoadFile and Parse make filled ones.
    ScriptInputBackend() = default;

    // Returns nullptr and sets error ("input script <file> line N: <what>") when the file is
    // missing or any line is malformed.
    static std::unique_ptr<ScriptInputBackend> LoadFile(const std::string& path, std::string& error);
    // Same, from text; name stands for the file in errors.
    static std::unique_ptr<ScriptInputBackend> Parse(std::string_view text, const std::string& name,
                                                     std::string& error);

    // Pause and quit lines go here; without a sink they are dropped.
    void SetSink(IApplicationEventSink* sink) { _sink = sink; }
    // Applies, in file order, every event whose time is at or before time.
    void Poll(InputState& state, double time) override;

    bool Finished() const { return _next >= _events.size(); }
    bool QuitRequested() const { return _quit; }
    const std::vector<Event>& Events() const { return _events; }
    const std::string& Name() const { return _name; }

  private:
    void ApplyEvent(InputState& state, const Event& e);

    std::string _name;
    std::vector<Event> _events;
    size_t _next = 0;
    bool _quit = false;
    IApplicationEventSink* _sink = nullptr;
};

} // namespace kw
