#pragma once
// Where the service stand-ins put every event they receive: an SQLite file a person can query with the
// sqlite3 tool, e.g. SELECT utc, name, params FROM events WHERE service = 'analytics'.
#include "platform/services/StoredEvent.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kw {

// Thread-safe. When the file cannot be opened the reason is logged with the file name and the events are kept
// in memory instead, so the game and the queries go on. A store another process holds never makes a caller
// wait: events queue in order and are written when it is free (at the next event or WritePending), and the
// store's end writes what still waits or says how many it could not.
class EventStore {
  public:
    // ReadOnly is for reading a store a run wrote: nothing is created or changed in the file.
    enum class Access { ReadWrite, ReadOnly };

    // How long the store's end waits for a store held by another process, so a quit keeps what waits.
    static constexpr int FINAL_WAIT_MS = 2000;
    // How long opening waits to set the table up in a store another process holds.
    static constexpr int OPEN_WAIT_MS = 200;
    // Attempts while the store is held are at most this often.
    static constexpr double RETRY_SECONDS = 0.25;

    explicit EventStore(std::string path, Access access = Access::ReadWrite);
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

    // Writes the events that wait, if the store is free; the game's frame calls it.
    void WritePending();
    // Events recorded but not yet in the file, because the store was held or a write failed.
    std::size_t PendingCount() const;

    // False when events are only kept in memory.
    bool IsPersistent() const;
    // Why the store is not persistent (empty when it is).
    const std::string& Problem() const { return _problem; }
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
    bool WritePendingLocked(bool force);
    bool InsertLocked(const MemoryEvent& e);

    std::string _path;
    Access _access;
    std::string _problem;
    mutable std::mutex _mutex;
    std::unique_ptr<sqlite3, DatabaseCloser> _db;
    Statement _insert, _count, _select;
    std::vector<MemoryEvent> _memory; // when there is no file to write to
    std::deque<MemoryEvent> _pending; // for the file, in order, until it takes them
    double _lastAttempt = -1e9;       // steady seconds of the last attempt that found the store held
    std::string _writeFailure;        // the reason of the failing writes, said once
    bool _heldReported = false;
};

} // namespace kw
