#pragma once
// The developer inspector: frame and physics time graphs, per-stage piece counts, the scene tree with
// every component's registered fields (numbers, bools and texts editable while the game runs) and the last
// analytics events, and the ad stand-ins' network simulation. It draws with Dear ImGui between an
// ImGuiOverlay's BeginFrame and EndFrame, and only while it is open.
#include "platform/devtools/FrameHistory.h"

#include <functional>
#include <string>
#include <vector>

namespace kw {

class GameObject;

class Inspector {
  public:
    struct StageRow {
        std::string name;
        long long released = 0, inUse = 0, pooled = 0;
    };
    // Figures the engine alone does not know come from these; each is asked twice a second while open.
    std::function<std::vector<StageRow>()> stages;
    std::function<std::vector<std::string>()> recentEvents;

    bool IsOpen() const { return _open; }
    void SetOpen(bool open);
    void Toggle() { SetOpen(!_open); }

    // Every frame, open or not, so the graph has a history the moment it opens.
    void AddFrame(float frameMs, float physicsMs, int physicsSteps) {
        _history.Push(frameMs, physicsMs, physicsSteps);
    }
    // The panels; realSeconds paces the refresh of the figures above.
    void Draw(double realSeconds);

  private:
    void DrawPerformance();
    void DrawStages();
    void DrawScene();
    void DrawObject(GameObject& object);
    void DrawEvents();
    void DrawAdNetwork();
    void Refresh(double realSeconds);

    bool _open = false;
    FrameHistory _history;
    double _lastRefresh = -1e9;
    std::vector<StageRow> _stageRows;
    std::vector<std::string> _events;
    std::string _editError;
};

} // namespace kw
