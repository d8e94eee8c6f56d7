#pragma once
// One event as the event store gives it back.
#include <nlohmann/json.hpp>

#include <string>

namespace kw {

struct StoredEvent {
    std::string name;
    nlohmann::json params = nlohmann::json::object();
    double time = 0; // unix seconds
};

} // namespace kw
