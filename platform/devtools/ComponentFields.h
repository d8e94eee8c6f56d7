#pragma once
// Reading and changing a component's registered fields at run time, as the inspector's editors do: the
// same codecs the documents use, so a value that a document could not hold is refused the same way.
#include <nlohmann/json.hpp>

#include <string>

namespace kw {

class Component;

class ComponentFields {
  public:
    // The registered type name, or the component's own type name when it is not registered.
    static std::string TypeName(const Component& c);
    // True for the values the inspector edits in place: numbers, bools, texts, and short lists of numbers.
    static bool IsEditable(const nlohmann::json& value);
    // Sets one field; false with error ("Spawner.Power: expected a number, got ...") when the field is not
    // registered or the field's codec refuses the value, as a document's load would.
    static bool Set(Component& c, const std::string& field, const nlohmann::json& value, std::string& error);
};

} // namespace kw
