#pragma once
// Writes every input of a session (touches, the mouse as a touch, keys, pause and quit) as an input script
// stamped with game time, with the seed and scene in its first line, and copies the starting save beside it,
// so that a headless replay on a copy of that save plays the same session frame for frame.
#include "platform/input/IApplicationEventSink.h"
#include "platform/input/InputState.h"

#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kw {

struct CommandLine;

class SessionRecorder : public IApplicationEventSink {
  public:
    // What a replay needs besides the events.
    struct Header {
        unsigned seed = 1;
        int scene = 0;
        std::string save; // folder beside the recording holding the starting save
    };
    static constexpr const char* HEADER_PREFIX = "# kernelworks session ";
    static constexpr const char* SAVE_SUFFIX = ".save";

    // Opens file and writes the header, copies the save files of dataDir to file + ".save"; window and
    // script events pass on to inner. Returns nullptr and fills error naming the file on failure.
    static std::unique_ptr<SessionRecorder> Start(const std::string& file, const Header& header,
                                                  const std::string& dataDir, IApplicationEventSink& inner,
                                                  std::string& error);
    ~SessionRecorder() override;

    // Listens to everything fed into state from now on.
    void Attach(InputState& state);
    // Ends the script with a quit on the last frame (unless one was recorded) and closes it; false and
    // error when the file could not be written completely.
    bool Finish(std::string& error);

    // The header of a recorded session, nullopt for a script without one; error is set when the header is
    // there but damaged.
    static std::optional<Header> ReadHeader(const std::string& file, std::string& error);
    // A replay takes the recorded seed and scene unless the command line gave its own.
    static bool AdoptRecordedSettings(CommandLine& options, std::string& error);

    void OnQuitRequested() override;
    void OnPause(bool paused) override;
    void OnFocus(bool focused) override;
    void OnResize(int width, int height) override { _inner.OnResize(width, height); }

    long long EventCount() const { return _written; }

  private:
    SessionRecorder(std::string file, IApplicationEventSink& inner) : _file(std::move(file)), _inner(inner) {}
    void OnFed(const InputState::FedEvent& e);
    void WriteTouch(const char* type, double time, int id, const std::optional<Vector2>& position);
    void WriteLine(const std::string& line);
    // The frame an application event lands on: the one being polled, else the next.
    double AppEventTime() const;
    int FreeScriptTouchId() const;

    std::string _file;
    IApplicationEventSink& _inner;
    std::ofstream _out;
    InputState* _state = nullptr;
    std::set<int> _touches;         // touch ids the script holds down
    std::optional<int> _mouseTouch; // the script touch that stands for the mouse's button 0
    bool _quitWritten = false;
    bool _failed = false;
    long long _written = 0;
};

} // namespace kw
