#include "platform/standins/EventStore.h"

#include "platform/engine/DataFiles.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <unistd.h>

namespace kw {

namespace {

constexpr const char* TAG = "EventStore";

// utc is there for people reading the file; the code reads time.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS events(
    id INTEGER PRIMARY KEY,
    service TEXT NOT NULL,
    name TEXT NOT NULL,
    params TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(params)),
    time REAL NOT NULL,
    utc TEXT GENERATED ALWAYS AS (strftime('%Y-%m-%d %H:%M:%f', time, 'unixepoch')) VIRTUAL
);
CREATE INDEX IF NOT EXISTS events_by_service_name ON events(service, name);
)sql";

constexpr const char* INSERT_SQL = "INSERT INTO events(service, name, params, time) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* COUNT_SQL = "SELECT COUNT(*) FROM events WHERE service = ?1 AND name = ?2";
constexpr const char* SELECT_SQL = "SELECT name, params, time FROM events WHERE service = ?1 ORDER BY id";

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsHeld(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Resets a statement however the caller leaves, so it can be used again.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* _statement;
};

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              std::size_t(sqlite3_column_bytes(statement, column)))
                : std::string();
}

} // namespace

void EventStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void EventStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

EventStore::EventStore(std::string path, Access access) : _path(std::move(path)), _access(access) {
    if (!Open()) {
        _insert.reset();
        _count.reset();
        _select.reset();
        _db.reset();
    }
}

EventStore::~EventStore() {
    std::lock_guard lock(_mutex);
    if (!_db || _pending.empty()) return;
    // The end of the run may wait a little for another process to let go, never a frame.
    sqlite3_busy_timeout(_db.get(), FINAL_WAIT_MS);
    WritePendingLocked(true);
    if (!_pending.empty())
        Log::Error(TAG,
                   "event database '" + _path + "': " + std::to_string(_pending.size()) +
                       (_pending.size() == 1 ? " event" : " events") + " could not be written (" +
                       (_writeFailure.empty() ? std::string("the store is held by another process")
                                              : _writeFailure) +
                       ") and are lost",
                   _path);
}

void EventStore::Fail(const std::string& what) {
    std::string detail = _db ? sqlite3_errmsg(_db.get()) : "out of memory";
    _problem = what + ": " + detail;
    Log::Error(TAG,
               "event database '" + _path + "': " + _problem +
                   (_access == Access::ReadWrite ? "; keeping events in memory only" : ""),
               _path);
}

EventStore::Statement EventStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

bool EventStore::Open() {
    const bool writing = _access == Access::ReadWrite;
    if (writing) {
        const std::string folder = std::filesystem::path(_path).parent_path().string();
        std::string problem;
        if (!folder.empty() && !DataFiles::MakeFolder(folder, problem)) {
            _problem = "cannot create its folder: " + problem;
            Log::Error(TAG, "event database '" + _path + "': " + _problem + "; keeping events in memory only",
                       _path);
            return false;
        }
    }
    // SQLite would open a FIFO and wait on it for good, so the file is checked (and made 0600) first; its
    // -wal and -shm files take the same permissions.
    DataFile check = writing ? DataFiles::OpenForAppending(_path) : DataFiles::OpenForReading(_path);
    if (!check.Ok()) {
        _problem = check.error == ENOENT ? "there is no such file" : "cannot open it: " + check.problem;
        Log::Error(TAG,
                   "event database '" + _path + "': " + _problem +
                       (writing ? "; keeping events in memory only" : ""),
                   _path);
        return false;
    }
    ::close(check.fd);

    sqlite3* db = nullptr;
    const int flags = (writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(_path.c_str(), &db, flags, nullptr);
    _db.reset(db); // sqlite3 hands out a handle even when opening fails, for the message
    if (rc != SQLITE_OK) {
        Fail("cannot open it");
        return false;
    }
    if (!writing) {
        _count = Prepare(COUNT_SQL);
        _select = Prepare(SELECT_SQL);
        if (!_count || !_select) {
            Fail("it has no events table of the expected columns (no run has sent events there)");
            return false;
        }
        return true;
    }
    // WAL lets a person read the file with the sqlite3 tool while the game writes to it. The first
    // statement is also where a file that is not a database shows.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("cannot use it as a database");
        return false;
    }
    // Losing the last events on a power cut is fine; a sync per event is not.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // Start-up may wait a moment for a store another process holds, to set up the table; no frame ever does.
    sqlite3_busy_timeout(db, OPEN_WAIT_MS);
    if (sqlite3_exec(db, SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("cannot create the events table");
        return false;
    }
    _insert = Prepare(INSERT_SQL);
    _count = Prepare(COUNT_SQL);
    _select = Prepare(SELECT_SQL);
    if (!_insert || !_count || !_select) {
        Fail("the events table does not have the expected columns");
        return false;
    }
    // Never wait for another process: a held store makes events wait in memory instead of a frame.
    sqlite3_busy_timeout(db, 0);
    return true;
}

bool EventStore::IsPersistent() const {
    std::lock_guard lock(_mutex);
    return _db != nullptr;
}

void EventStore::Record(const std::string& service, const std::string& name, const nlohmann::json& params) {
    StoredEvent event{name, params, NowSeconds()};
    if (!params.is_object()) {
        Log::Warning(TAG,
                     "event '" + service + "/" + name +
                         "' has params that are not an object; stored as {\"value\": ...}",
                     _path);
        event.params = nlohmann::json{{"value", params}};
    }
    std::lock_guard lock(_mutex);
    if (!_insert) {
        _memory.push_back({service, std::move(event)});
        return;
    }
    _pending.push_back({service, std::move(event)});
    WritePendingLocked(false);
}

void EventStore::WritePending() {
    std::lock_guard lock(_mutex);
    if (!_pending.empty()) WritePendingLocked(false);
}

std::size_t EventStore::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

bool EventStore::InsertLocked(const MemoryEvent& e) {
    // Analytics text is not worth failing over a stray byte that is not UTF-8.
    const std::string paramsText =
        e.event.params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    StatementUse use(_insert.get());
    BindText(_insert.get(), 1, e.service);
    BindText(_insert.get(), 2, e.event.name);
    BindText(_insert.get(), 3, paramsText);
    sqlite3_bind_double(_insert.get(), 4, e.event.time);
    return sqlite3_step(_insert.get()) == SQLITE_DONE;
}

// All that waits goes in one transaction, in order, or none of it does.
bool EventStore::WritePendingLocked(bool force) {
    const double now = SteadySeconds();
    // Record's own attempt follows the same pace: a held store is asked a few times a second, not per event.
    if (!force && now - _lastAttempt < RETRY_SECONDS) return false;
    sqlite3* db = _db.get();
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    bool ok = rc == SQLITE_OK;
    for (auto it = _pending.begin(); ok && it != _pending.end(); ++it)
        ok = InsertLocked(*it);
    if (ok) ok = (rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) == SQLITE_OK;
    if (!ok) {
        const bool held = IsHeld(rc) || IsHeld(sqlite3_extended_errcode(db));
        const std::string reason = held ? std::string() : sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        _lastAttempt = now;
        if (held && !_heldReported) {
            _heldReported = true;
            Log::Warning(
                TAG,
                "event database '" + _path +
                    "' is held by another process; events wait in memory, in order, until it is free",
                _path);
        }
        if (!held && reason != _writeFailure) {
            _writeFailure = reason;
            Log::Error(TAG,
                       "event database '" + _path + "': cannot store events: " + reason +
                           "; they wait in memory and are written when it takes them again",
                       _path);
        }
        return false;
    }
    if (!_writeFailure.empty() || _heldReported)
        Log::Message(TAG,
                     "event database '" + _path + "' takes events again: wrote the " +
                         std::to_string(_pending.size()) + " that waited",
                     _path);
    _writeFailure.clear();
    _heldReported = false;
    _lastAttempt = -1e9;
    _pending.clear();
    return true;
}

int EventStore::Count(const std::string& service, const std::string& name) const {
    std::lock_guard lock(_mutex);
    int count = 0;
    if (_db) {
        StatementUse use(_count.get());
        BindText(_count.get(), 1, service);
        BindText(_count.get(), 2, name);
        if (sqlite3_step(_count.get()) == SQLITE_ROW)
            count = sqlite3_column_int(_count.get(), 0);
        else
            Log::Error(TAG,
                       "event database '" + _path + "': cannot count events: " + sqlite3_errmsg(_db.get()),
                       _path);
    }
    for (const auto& m : _memory)
        if (m.service == service && m.event.name == name) ++count;
    for (const auto& m : _pending)
        if (m.service == service && m.event.name == name) ++count;
    return count;
}

std::vector<StoredEvent> EventStore::Events(const std::string& service) const {
    std::lock_guard lock(_mutex);
    std::vector<StoredEvent> events;
    if (_db) {
        StatementUse use(_select.get());
        BindText(_select.get(), 1, service);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(_select.get())) == SQLITE_ROW) {
            StoredEvent e;
            e.name = ColumnText(_select.get(), 0);
            // The table only takes valid JSON, but the file may have been edited by hand.
            std::string text = ColumnText(_select.get(), 1);
            if (ParseJsonText(text, e.params)) e.params = nlohmann::json{{UNPARSED_KEY, text}};
            e.time = sqlite3_column_double(_select.get(), 2);
            events.push_back(std::move(e));
        }
        if (rc != SQLITE_DONE)
            Log::Error(TAG,
                       "event database '" + _path + "': cannot read events: " + sqlite3_errmsg(_db.get()),
                       _path);
    }
    for (const auto& m : _memory)
        if (m.service == service) events.push_back(m.event);
    for (const auto& m : _pending)
        if (m.service == service) events.push_back(m.event);
    return events;
}

} // namespace kw
