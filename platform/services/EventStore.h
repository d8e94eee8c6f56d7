#pragma once
// Where the service stand-ins put every event they receive: an SQLite file a person can query with the
// sqlite3 tool, e.g. SELECT utc, name, params FROM events WHERE service = 'analytics'.
#include "platform/services/StoredEvent.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kw {

// Thread-safe. When the file cannot be opened (or a write fails) the reason is logged with the file name
// and the events are kept in memory instead, so the game and the queries go on.
class EventStore {
  public:
    explicit EventStore(std::string path);
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // Stamps the event with the current time. params should be a JSON object; anything else is stored
    // as {"value": params} with a warning.
    void Record(const std::string& service, const std::string& name,
                const nlohmann::json& params = nlohmann::json::object());

    int Count(const std::string& service, const std::string& name) const;
    // In the order they were recorded. Parameters that do not parse come back as {UNPARSED_KEY: text}.
    std::vector<StoredEvent> Events(const std::string& service) const;

    static constexpr const char* UNPARSED_KEY = "unparsed";

    // False when events are only kept in memory.
    bool IsPersistent() const;
    const std::string& Path() const { return _path; }

  private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    struct MemoryEvent {
        std::string service;
        StoredEvent event;
    };

    bool Open();
    void Fail(const std::string& what);
    Statement Prepare(const char* sql);

    std::string _path;
    mutable std::mutex _mutex;
    std::unique_ptr<sqlite3, DatabaseCloser> _db;
    Statement _insert, _count, _select;
    std::vector<MemoryEvent> _memory;
};

} // namespace kw
