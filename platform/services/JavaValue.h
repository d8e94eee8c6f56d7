#pragma once
// What crosses the bridge to the phone's Java layer: nothing (void/null), a boolean, an int, a double or a
// string.
#include <string>
#include <variant>

namespace kw {

using JavaValue = std::variant<std::monostate, bool, int, double, std::string>;

} // namespace kw
