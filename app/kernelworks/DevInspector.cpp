/*
 * Connects the inspector's panels to a running game window. Attach() installs a filter that hands
 * the window's SDL events to the overlay, and two callbacks that gather data when called: one
 * walks the loaded scenes for spawners, the other reads the event store. Draw() toggles on F1 and
 * draws only while open. The window has to outlive this object, whose destructor takes the filter
 * off again.
 */
#include "app/kernelworks/DevInspector.h"

#include "app/kernelworks/AppWindow.h"
#include "platform/devtools/ComponentFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputBackend.h"
#include "platform/standins/EventStore.h"

#include <SDL.h>

#include <ctime>
#include <filesystem>

namespace kw {

namespace {

constexpr size_t EVENTS_SHOWN = 14;

// A missing or non-numeric field counts as 0, so a renamed field shows as a zero instead of
// throwing.
long long Count(const nlohmann::json& fields, const char* name) {
    auto it = fields.find(name);
    return it != fields.end() && it->is_number() ? it->get<long long>() : 0;
}

GameObject* RootOf(GameObject* o) {
    Transform* t = o->transform();
    while (t && t->parent())
        t = t->parent();
    return t ? t->gameObject() : o;
}

// Goes depth first, parents before children. Inactive objects are included and marked. Rows carry
// the root's name, so two spawners under one root give two rows with the same name.
void CollectSpawners(GameObject& o, std::vector<Inspector::StageRow>& rows) {
    for (const auto& c : o.Components()) {
        if (ComponentFields::TypeName(*c) != "Spawner") continue;
        const nlohmann::json f = ComponentRegistry::Describe(*c);
        Inspector::StageRow r;
        r.name = RootOf(&o)->Name() + (o.activeInHierarchy() ? "" : " (off)");
        r.released = Count(f, "Total_Spawn_Count_Auto") + Count(f, "Total_Spawn_Count_Tap");
        r.inUse = Count(f, "Using_Pool_Count");
        r.pooled = Count(f, "Waiting_Pool_Count");
        rows.push_back(std::move(r));
    }
    if (Transform* t = o.transform())
        for (Transform* child : t->Children())
            if (child && child->gameObject()) CollectSpawners(*child->gameObject(), rows);
}

std::string Clock(double unixSeconds) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

} // namespace

std::unique_ptr<DevInspector> DevInspector::Attach(AppWindow& window, const std::string& eventStoreFile,
                                                   std::string& error) {
    std::unique_ptr<DevInspector> d(new DevInspector());
    d->_overlay = ImGuiOverlay::Create(window.Handle(), error);
    if (!d->_overlay) return nullptr;
    // Set only once the overlay exists: after a failed start the destructor finds no window and
    // touches no filter.
    d->_window = &window;
    d->_eventStoreFile = eventStoreFile;
    // The callbacks keep this raw pointer. It stays good when the unique_ptr is moved, as the
    // object itself stays where it is.
    DevInspector* self = d.get();
    window.Input().SetEventFilter(
        [self](const SDL_Event& e) { return self->_overlay->ProcessEvent(e, self->_inspector.IsOpen()); });
    d->_inspector.stages = [] {
        std::vector<Inspector::StageRow> rows;
        for (Scene* s : SceneManager::LoadedScenes())
            for (GameObject* o : s->RootObjects())
                CollectSpawners(*o, rows);
        return rows;
    };
    d->_inspector.recentEvents = [self] {
        std::vector<std::string> lines;
        // Checked on each call until the file exists; after that the open store is kept.
        if (!self->_events) {
            // Looking must not make a store where the game keeps none.
            if (!std::filesystem::exists(self->_eventStoreFile)) return lines;
            self->_events = std::make_unique<EventStore>(self->_eventStoreFile);
        }
        auto events = self->_events->Events("analytics");
        // The test keeps the unsigned subtraction from wrapping: 20 events start at index 6, 5
        // events at 0.
        size_t first = events.size() > EVENTS_SHOWN ? events.size() - EVENTS_SHOWN : 0;
        for (size_t i = first; i < events.size(); ++i) {
            std::string line = Clock(events[i].time);
            line.append("  ").append(events[i].name);
            if (!events[i].params.empty()) line.append(" ").append(JsonExcerpt(events[i].params, 200));
            lines.push_back(std::move(line));
        }
        return lines;
    };
    return d;
}

DevInspector::~DevInspector() {
    if (_window) _window->Input().SetEventFilter(nullptr);
}

void DevInspector::Draw() {
    if (Input::GetKeyDown(KeyCode::F1)) _inspector.Toggle();
    if (!_inspector.IsOpen()) return;
    _overlay->BeginFrame();
    _inspector.Draw(Time::realtimeSinceStartup);
    _overlay->EndFrame();
}

} // namespace kw
