#pragma once
// One entry point per loader, shared by the libFuzzer harnesses and by the replay of the inputs that once
// crashed, so a fixed crash is checked by the normal test run without clang.
#include <string_view>

namespace fuzz {

// Each feeds the bytes to the loader as a file of that kind would reach it, then uses what loaded the way
// the game does. They must never crash, hang or leak, whatever the bytes.
void SaveFile(std::string_view bytes);         // the save file: serializer, record check, level bounds
void TemplateDocument(std::string_view bytes); // a template: check, then instantiation into a scene
void SceneDocument(std::string_view bytes);    // a scene document: check, then building its objects
void InputScript(std::string_view bytes);      // an --input script: parse, then replay into the input state
void AutotapSettings(std::string_view bytes);  // the --autotap setting
void SettingsDocument(std::string_view bytes); // a settings document: the SDK's and the ad stand-in's records

struct Target {
    const char* name; // folder name under corpus/ and regressions/
    void (*run)(std::string_view);
};
inline constexpr Target TARGETS[] = {{"save", SaveFile},           {"template", TemplateDocument},
                                     {"scene", SceneDocument},     {"input_script", InputScript},
                                     {"autotap", AutotapSettings}, {"settings", SettingsDocument}};

} // namespace fuzz
