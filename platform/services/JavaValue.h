#pragma once
// What crosses the bridge to the phone's Java layer: nothing (void/null), a boolean, an int, a double or a
// string, or a list of strings (a Java String[] or List<String>).
#include <string>
#include <variant>
#include <vector>

namespace kw {

using JavaValue = std::variant<std::monostate, bool, int, double, std::string, std::vector<std::string>>;

} // namespace kw
