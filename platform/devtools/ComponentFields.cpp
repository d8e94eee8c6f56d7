/*
 * Names a component's type and writes its registered fields from JSON through the codec found in
 * ComponentRegistry. Set turns a codec's exception into an error text, so a refused value comes
 * back as false.
 */
#include "platform/devtools/ComponentFields.h"

#include "platform/engine/ComponentRegistry.h"

namespace kw {

std::string ComponentFields::TypeName(const Component& c) {
    const ComponentTypeInfo* info = ComponentRegistry::FindFor(c);
    return info ? info->name : std::string(c.TypeName());
}

bool ComponentFields::IsEditable(const nlohmann::json& value) {
    if (value.is_number() || value.is_boolean() || value.is_string()) return true;
    // Lists of one to four numbers pass: [1, 2, 3] does, [] and a list of five do not.
    if (!value.is_array() || value.empty() || value.size() > 4) return false;
    for (const auto& v : value)
        if (!v.is_number()) return false;
    return true;
}

bool ComponentFields::Set(Component& c, const std::string& field, const nlohmann::json& value,
                          std::string& error) {
    const ComponentTypeInfo* info = ComponentRegistry::FindFor(c);
    // An unregistered component and an unknown field both end as null here and share one error.
    const FieldInfo* f = info ? info->FindField(field) : nullptr;
    if (!f) {
        error = TypeName(c) + "." + field + ": no such registered field";
        return false;
    }
    // Editors hand over plain values; a reference field is never written from here.
    ReferenceResolver resolver;
    // The resolver needs a lookup to call; this one finds no object.
    resolver.find = [](const nlohmann::json&) -> GameObject* { return nullptr; };
    resolver.where = TypeName(c) + "." + field;
    try {
        f->read(c, value, resolver);
    } catch (const std::exception& e) {
        error = resolver.where + ": " + e.what();
        return false;
    }
    if (!resolver.pending.empty()) {
        // The resolution is dropped unrun, so the reference keeps its target.
        error = resolver.where + ": references are set by documents, not by editing";
        return false;
    }
    return true;
}

} // namespace kw
