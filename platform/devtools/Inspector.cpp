/*
 * Draws the developer panel in Dear ImGui's immediate mode: each frame the sections are rebuilt
 * from live state, and the call that draws a widget also reports its edit. Stage counts and events
 * are cached copies, while the scene tree, its field values and the ad settings are read anew each
 * time they are drawn. The scene section walks from scenes to objects to components, and a field
 * edit goes out as JSON through ComponentFields::Set. A refusal lands in _editError, which the
 * scene section shows at its top on the next frame.
 */
#include "platform/devtools/Inspector.h"

#include "platform/devtools/ComponentFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/standins/AdNetworkControls.h"
#include "platform/services/ServiceRegistry.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>

namespace kw {

namespace {

constexpr double REFRESH_SECONDS = 0.5;
constexpr float PANEL_WIDTH = 330;
constexpr float PANEL_MAX_WIDTH = 400;
constexpr size_t SHOWN_VALUE_LENGTH = 40;

// One registered field as an editor; a change goes back through the field's codec.
void FieldEditor(Component& c, const FieldInfo& field, std::string& error) {
    // Read afresh each frame, so an editor nobody is typing in follows what the game does to the
    // field. The kind of JSON value picks the widget.
    nlohmann::json value = field.write(c);
    const char* label = field.name.c_str();
    nlohmann::json changed;
    bool edited = false;
    if (value.is_boolean()) {
        bool b = value.get<bool>();
        if ((edited = ImGui::Checkbox(label, &b))) changed = b;
    } else if (value.is_number_integer()) {
        // Integers are tested before is_number, which is true for them too; through a double,
        // values beyond 2^53 would be rounded.
        long long v = value.get<long long>();
        // With EnterReturnsTrue the edit counts only once Enter is pressed, so a half-typed number
        // never reaches the running game. The text fields and lists below work the same way.
        if ((edited = ImGui::InputScalar(label, ImGuiDataType_S64, &v, nullptr, nullptr, nullptr,
                                         ImGuiInputTextFlags_EnterReturnsTrue)))
            changed = v;
    } else if (value.is_number()) {
        double v = value.get<double>();
        if ((edited = ImGui::InputDouble(label, &v, 0, 0, "%.4g", ImGuiInputTextFlags_EnterReturnsTrue)))
            changed = v;
    } else if (value.is_string()) {
        std::string s = value.get<std::string>();
        if ((edited = ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue))) changed = s;
    } else if (ComponentFields::IsEditable(value)) {
        // The buffer has four slots, so this branch relies on IsEditable accepting only lists of
        // at most four numbers.
        double v[4] = {};
        for (size_t i = 0; i < value.size(); ++i)
            v[i] = value[i].get<double>();
        if ((edited = ImGui::InputScalarN(label, ImGuiDataType_Double, v, int(value.size()), nullptr, nullptr,
                                          "%.3g", ImGuiInputTextFlags_EnterReturnsTrue))) {
            // The whole list goes back even if one number changed, and as doubles: [1, 2] with its
            // second entry set to 3 is sent as [1.0, 3.0].
            changed = nlohmann::json::array();
            for (size_t i = 0; i < value.size(); ++i)
                changed.push_back(v[i]);
        }
    } else {
        std::string text = value.dump();
        // The cut text is 37 bytes plus the three dots, exactly 40 in total.
        if (text.size() > SHOWN_VALUE_LENGTH) text = text.substr(0, SHOWN_VALUE_LENGTH - 3) + "...";
        ImGui::TextDisabled("%s: %s", label, text.c_str());
    }
    if (edited) {
        // One message serves all fields: an accepted edit clears it, even if an earlier refusal
        // came from another field.
        std::string why;
        error = ComponentFields::Set(c, field.name, changed, why) ? std::string() : why;
    }
}

// The pose is behind setters that keep the world matrices right, so it gets editors of its own.
void DrawTransform(Transform& t) {
    // These are copies, written back only through the setters. DragFloat3 writes three floats
    // starting at x, so Vector3 must keep x, y and z side by side. Unlike the typed fields, a drag
    // applies while the mouse moves: 100 pixels shift the position by 1.
    Vector3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.01f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
}

} // namespace

void Inspector::SetOpen(bool open) {
    _open = open;
    if (open) _lastRefresh = -1e9; // fresh figures at once
}

// After a refresh at 10.0, a call at 10.3 changes nothing and one at 10.5 asks again. The time is
// set to now rather than advanced by the interval, so a long gap causes one refresh, not several.
// A callback that is not set leaves its list as it was.
void Inspector::Refresh(double realSeconds) {
    if (realSeconds - _lastRefresh < REFRESH_SECONDS) return;
    _lastRefresh = realSeconds;
    if (stages) _stageRows = stages();
    if (recentEvents) _events = recentEvents();
}

void Inspector::Draw(double realSeconds) {
    if (!_open) return;
    Refresh(realSeconds);
    const ImGuiViewport* view = ImGui::GetMainViewport();
    // FirstUseEver places the panel only when ImGui has no position for it, so a panel moved by
    // hand stays put. Both this and the size limits must be set before Begin. In a view 360 wide,
    // the width limit is min(400, 360 - 12) = 348.
    ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + 6, view->WorkPos.y + 6), ImGuiCond_FirstUseEver);
    // As tall as its open sections, never taller than the window: the game stays visible beside and below.
    // Narrow enough to leave most of a portrait game in view; long values are cut rather than widening it.
    ImGui::SetNextWindowSizeConstraints(
        ImVec2(PANEL_WIDTH, 120),
        ImVec2(std::min(PANEL_MAX_WIDTH, view->WorkSize.x - 12), view->WorkSize.y - 12));
    ImGui::SetNextWindowBgAlpha(0.82f);
    // Begin receives &_open, so the title bar's close button clears the flag directly, without
    // SetOpen.
    if (ImGui::Begin("Inspector (F1)", &_open, ImGuiWindowFlags_AlwaysAutoResize)) {
        if (ImGui::CollapsingHeader("Performance", ImGuiTreeNodeFlags_DefaultOpen)) DrawPerformance();
        if (ImGui::CollapsingHeader("Stages", ImGuiTreeNodeFlags_DefaultOpen)) DrawStages();
        if (ImGui::CollapsingHeader("Analytics events", ImGuiTreeNodeFlags_DefaultOpen)) DrawEvents();
        // The service is tested first, so without ad mediation not even the header is drawn.
        if (ServiceRegistry::AdMediation() && ImGui::CollapsingHeader("Ad network")) DrawAdNetwork();
        if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) DrawScene();
    }
    // End must be called even when Begin returns false, as for a collapsed panel; EndChild follows
    // the same rule. EndTable, EndCombo and TreePop belong only to a begin call that returned
    // true.
    ImGui::End();
}

void Inspector::DrawPerformance() {
    // PlotLines takes sizes as they are (no -1 for "to the edge").
    const float width = ImGui::GetContentRegionAvail().x;
    const auto frame = _history.FrameStats();
    const auto physics = _history.PhysicsStats();
    char overlay[96];
    std::snprintf(overlay, sizeof overlay, "frame %.2f ms (max %.2f)", frame.mean, frame.max);
    // One slow frame (the first, a load) must not flatten the rest: the scale follows the typical frame.
    const float frameTop = std::max(20.0f, std::min(frame.max * 1.1f, frame.mean * 4.0f));
    // With a mean of 16 and a maximum of 200 the top is min(220, 64) = 64, and the slow frame runs
    // off the graph. With 5 and 6 it would be 6.6, so the floor of 20 applies and small jitter
    // stays small.
    ImGui::PlotLines("##frame", _history.FrameMs(), int(_history.Count()), _history.Offset(), overlay, 0.0f,
                     frameTop, ImVec2(width, 56));
    // The first plot has already drawn its text, so the buffer can be used again.
    std::snprintf(overlay, sizeof overlay, "physics %.3f ms a step (max %.3f)", physics.mean, physics.max);
    ImGui::PlotLines("##physics", _history.PhysicsMsPerStep(), int(_history.Count()), _history.Offset(),
                     overlay, 0.0f, std::max(0.5f, std::min(physics.max * 1.1f, physics.mean * 4.0f)),
                     ImVec2(width, 44));
}

void Inspector::DrawStages() {
    if (_stageRows.empty()) {
        ImGui::TextDisabled("no stage in this scene");
        return;
    }
    if (ImGui::BeginTable("stages", 4,
                          ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        // The columns take 110 + 3 * 60 = 290, which fits the panel's least width of 330.
        ImGui::TableSetupColumn("stage", ImGuiTableColumnFlags_WidthFixed, 110);
        for (const char* h : {"released", "in use", "pooled"})
            ImGui::TableSetupColumn(h, ImGuiTableColumnFlags_WidthFixed, 60);
        ImGui::TableHeadersRow();
        for (const auto& r : _stageRows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(r.name.c_str());
            for (long long v : {r.released, r.inUse, r.pooled}) {
                ImGui::TableNextColumn();
                ImGui::Text("%lld", v);
            }
        }
        ImGui::EndTable();
    }
}

void Inspector::DrawEvents() {
    if (_events.empty()) ImGui::TextDisabled("none yet");
    if (ImGui::BeginChild("events", ImVec2(-1, 110), true)) {
        for (const auto& e : _events)
            ImGui::TextUnformatted(e.c_str());
        // Scrolls to the last line just drawn. This runs every frame, so scrolling up by hand does
        // not last.
        if (!_events.empty()) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
}

// The made-up network behind every ad stand-in, changed at once for all of them, as the ad test scene's
// buttons do, but with any value in range.
void Inspector::DrawAdNetwork() {
    // Edits go to a copy. Only a slider that moved writes its float back, so the other settings
    // stay exactly as Current returned them.
    AdNetworkSimulation s = AdNetworkControls::Current();
    bool changed = false;
    float fill = float(s.fillRate), failures = float(s.displayFailureRate);
    float load = float(s.loadLatency), duration = float(s.adDuration);
    if (ImGui::SliderFloat("fill rate", &fill, 0, 1, "%.2f")) s.fillRate = fill, changed = true;
    if (ImGui::SliderFloat("show failures", &failures, 0, 1, "%.2f"))
        s.displayFailureRate = failures, changed = true;
    if (ImGui::SliderFloat("load seconds", &load, 0, 30, "%.1f")) s.loadLatency = load, changed = true;
    if (ImGui::SliderFloat("ad seconds", &duration, 0, 60, "%.1f")) s.adDuration = duration, changed = true;
    const RewardTiming timings[] = {RewardTiming::BeforeClose, RewardTiming::AfterClose, RewardTiming::Never};
    if (ImGui::BeginCombo("reward", RewardTimingName(s.rewardTiming))) {
        for (RewardTiming t : timings)
            if (ImGui::Selectable(RewardTimingName(t), t == s.rewardTiming))
                s.rewardTiming = t, changed = true;
        ImGui::EndCombo();
    }
    // Applied at most once a frame, with all changes together. The description below is made from
    // the same copy, so it matches the sliders.
    if (changed) AdNetworkControls::Apply(s);
    ImGui::TextWrapped("%s", AdNetworkControls::Describe(s).c_str());
}

void Inspector::DrawScene() {
    if (!_editError.empty()) ImGui::TextColored(ImVec4(1, 0.45f, 0.35f, 1), "%s", _editError.c_str());
    // Field names are long ("Current_Max_Stage_Level"): narrow editors leave them room.
    ImGui::PushItemWidth(120);
    for (Scene* scene : SceneManager::LoadedScenes()) {
        // Every scene node has the id "scene", so the pointer tells them apart. Since the id is
        // separate from the shown text, a changing object count does not fold the node. Objects
        // and components use the same scheme.
        ImGui::PushID(scene);
        if (ImGui::TreeNodeEx("scene", ImGuiTreeNodeFlags_DefaultOpen, "%s (%zu objects)",
                              scene->Name().c_str(), scene->ObjectCount())) {
            for (GameObject* o : scene->RootObjects())
                DrawObject(*o);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
}

void Inspector::DrawObject(GameObject& object) {
    ImGui::PushID(&object);
    const bool active = object.activeInHierarchy();
    // The grey is popped straight after the title, so it does not spread to the object's
    // components or children.
    if (!active) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool open = ImGui::TreeNode("object", "%s", object.Name().c_str());
    if (!active) ImGui::PopStyleColor();
    if (open) {
        // The box edits the object's own flag, while the title's colour follows the whole parent
        // chain: a ticked object under an inactive parent is still grey.
        bool self = object.activeSelf();
        if (ImGui::Checkbox("active", &self)) object.SetActive(self);
        ImGui::SameLine();
        ImGui::TextDisabled("tag %s", object.tag().c_str());
        for (const auto& c : object.Components()) {
            Component& component = *c;
            ImGui::PushID(&component);
            if (ImGui::TreeNode("component", "%s", ComponentFields::TypeName(component).c_str())) {
                if (&component != object.transform()) {
                    bool enabled = component.enabled();
                    if (ImGui::Checkbox("enabled", &enabled)) component.SetEnabled(enabled);
                }
                // The transform gets pose editors in place of an enabled box, and any registered
                // fields follow them.
                if (&component == object.transform()) DrawTransform(*object.transform());
                if (const ComponentTypeInfo* info = ComponentRegistry::FindFor(component))
                    for (const FieldInfo& f : info->fields)
                        FieldEditor(component, f, _editError);
                else if (&component != object.transform())
                    ImGui::TextDisabled("no registered fields");
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
        // Children are drawn inside the parent's open node, so a folded branch costs nothing below
        // its title.
        if (Transform* t = object.transform())
            for (Transform* child : t->Children())
                if (child && child->gameObject()) DrawObject(*child->gameObject());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

} // namespace kw
