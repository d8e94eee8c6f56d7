#pragma once
// The F1 inspector of a windowed run: the ImGui overlay on the game's window, the inspector's panels, and
// what they show of this game (the spawners' piece counts through the component registry, the event
// store's latest analytics events). Nothing of it runs in headless runs, and it draws nothing until opened.
#include "platform/devtools/ImGuiOverlay.h"
#include "platform/devtools/Inspector.h"

#include <memory>
#include <string>

namespace kw {

class AppWindow;
class EventStore;

class DevInspector {
  public:
    // Sees the window's events first from now on. Nothing, with error set, when the overlay cannot start.
    static std::unique_ptr<DevInspector> Attach(AppWindow& window, const std::string& eventStoreFile,
                                                std::string& error);
    ~DevInspector();

    void AddFrame(float frameMs, float physicsMs, int physicsSteps) {
        _inspector.AddFrame(frameMs, physicsMs, physicsSteps);
    }
    // After the game has drawn its frame: F1 opens and closes, and an open inspector draws over the frame.
    void Draw();
    bool IsOpen() const { return _inspector.IsOpen(); }

  private:
    DevInspector() = default;

    AppWindow* _window = nullptr;
    std::unique_ptr<ImGuiOverlay> _overlay;
    Inspector _inspector;
    std::string _eventStoreFile;
    std::unique_ptr<EventStore> _events; // opened the first time the inspector opens
};

} // namespace kw
