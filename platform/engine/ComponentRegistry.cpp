/*
 * Keeps the registered component types in one map by name and finds the entry for a name or a live
 * component. Describe uses that entry's field writers to turn a component into JSON. The colour
 * codec and ResolveObject serve the other direction, from JSON to values.
 */
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/JsonText.h"

#include <cstdio>

namespace kw {

namespace {
std::map<std::string, ComponentTypeInfo>& Types() {
    // Built on first use, so a registration that runs before main still finds the map ready.
    static std::map<std::string, ComponentTypeInfo> t;
    return t;
}
} // namespace

const FieldInfo* ComponentTypeInfo::FindField(const std::string& field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

// Asking twice for a name gives the same entry with its contents kept. Map entries do not move, so
// pointers to them survive later registrations.
ComponentTypeInfo& ComponentRegistry::Slot(const std::string& name) {
    auto& info = Types()[name];
    info.name = name;
    return info;
}

const ComponentTypeInfo* ComponentRegistry::Find(const std::string& name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
}

const ComponentTypeInfo* ComponentRegistry::FindFor(const Component& c) {
    // The most specific registration wins: the one whose name is the component's own type name.
    if (auto* exact = Find(c.TypeName())) return exact;
    // Otherwise the first match in name order wins, so an unregistered type can be handled by a
    // registered base.
    for (auto& [name, info] : Types())
        if (info.isInstance && info.isInstance(c)) return &info;
    return nullptr;
}

nlohmann::json ComponentRegistry::Describe(const Component& c) {
    nlohmann::json out = nlohmann::json::object();
    if (auto* info = FindFor(c))
        for (auto& f : info->fields) out[f.name] = f.write(c);
    return out;
}

void FieldCodec<Color>::Read(Color& out, const nlohmann::json& j, ReferenceResolver&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        if (s.size() == 7 && s[0] == '#')
            n = std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
        else if (s.size() == 9 && s[0] == '#')
            n = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
        // Other lengths leave n at 0 and are refused. "#FF8000" reads three pairs, 255, 128 and 0,
        // and alpha keeps its 255.
        if (n < 3) throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + JsonExcerpt(j));
        out = Color::FromRGB8(r, g, b, a);
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw FieldError("expected a colour [r, g, b(, a)] or \"#RRGGBB\", got " + JsonExcerpt(j));
    // Alpha starts at 1, so [1, 0.5, 0] becomes {1, 0.5, 0, 1}.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw FieldError("expected a colour [r, g, b(, a)], got " + JsonExcerpt(j));
        v[i] = detail::Number<float>(j[i], "a colour [r, g, b(, a)]");
    }
    out = {v[0], v[1], v[2], v[3]};
}

GameObject* ResolveObject(ReferenceResolver& r, const nlohmann::json& j) { return r.find ? r.find(j) : nullptr; }

} // namespace kw
