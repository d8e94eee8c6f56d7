/*
 * Checks that the event store keeps events in an SQLite file that other tools can read, and loses
 * none when many threads write or another connection holds the file. Record takes an event,
 * WritePending moves queued ones into the file, and Count and Events answer from both. Closing the
 * store makes a last attempt to write and reports what it could not. When the file cannot be used
 * at all, the same calls work from memory.
 */
#include "platform/standins/EventStore.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace kw {
namespace {

// Seconds since the epoch on the system clock, the scale the stored time column is compared with.
double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Reads in binary, so the comparison is byte for byte. When nothing can be read, as for a folder
// or a path below a plain file, the result is an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EventStore, EventsAreReadableAsJsonByPlainSqliteAfterReopening) {
    TempFolder folder;
    const std::string path = folder.File("data/events.db");
    const double before = Now();
    {
        // The inner scope closes the store before the file is opened from outside, so the rows
        // found there are what a finished run leaves behind.
        EventStore store(path);
        ASSERT_TRUE(store.IsPersistent());
        store.Record("analytics", "level_complete", {{"level", "3"}, {"stage", "popcorn"}});
        store.Record("analytics", "app_open");
        store.Record("attribution", "ad_revenue", {{"revenue", 0.015}, {"currency", "USD"}});
        LogCapture log;
        // Parameters are meant to be an object. An array is not refused: it is wrapped as
        // {"value": [1, 2]} with one warning, so the params column holds an object in every row.
        store.Record("analytics", "odd", nlohmann::json::array({1, 2}));
        EXPECT_EQ(log.AtLeast(LogLevel::Warning).size(), 1u) << log.Joined();
    }
    const double after = Now();

    // What a person would do with the sqlite3 tool.
    sqlite3* raw = nullptr;
    // Read only, so the check itself can neither create the file nor change it.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(raw,
                           "SELECT service, name, json_extract(params, '$.level'), json_type(params), time,"
                           " json_extract(params, '$.revenue'), utc FROM events ORDER BY id",
                           -1, &q, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(raw);
    std::vector<std::string> rows;
    while (sqlite3_step(q) == SQLITE_ROW) {
        // SQLite returns a null pointer for an SQL NULL, and a std::string must not be built from
        // one. The word NULL stands in, which lets the expected rows show absent values.
        auto text = [&](int c) {
            auto t = sqlite3_column_text(q, c);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("NULL");
        };
        // One second of slack on either side allows for rounding and small clock changes.
        EXPECT_GE(sqlite3_column_double(q, 4), before - 1);
        EXPECT_LE(sqlite3_column_double(q, 4), after + 1);
        // Only the length is compared, 23 characters with milliseconds, because the actual time
        // differs from run to run.
        EXPECT_EQ(text(6).size(), std::string("2025-01-01 12:00:00.000").size()) << text(6);
        rows.push_back(text(0) + "|" + text(1) + "|" + text(2) + "|" + text(3) + "|" + text(5));
    }
    sqlite3_finalize(q);
    sqlite3_close(raw);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "analytics|level_complete|3|object|NULL",
                        "analytics|app_open|NULL|object|NULL",
                        "attribution|ad_revenue|NULL|object|0.015",
                        "analytics|odd|NULL|object|NULL",
                    }));

    EventStore reopened(path);
    EXPECT_EQ(reopened.Count("analytics", "level_complete"), 1);
    // The same event name under another service must not be counted.
    EXPECT_EQ(reopened.Count("attribution", "level_complete"), 0);
    auto events = reopened.Events("analytics");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "level_complete");
    EXPECT_EQ(events[0].params, (nlohmann::json{{"level", "3"}, {"stage", "popcorn"}}));
    EXPECT_EQ(events[2].params, (nlohmann::json{{"value", {1, 2}}}));
    // Recording after reopening adds to the old rows, so the count goes from 1 to 2.
    reopened.Record("analytics", "level_complete", {{"level", "4"}});
    EXPECT_EQ(reopened.Count("analytics", "level_complete"), 2);
}

TEST(EventStore, RecordsFromManyThreadsAllLand) {
    TempFolder folder;
    EventStore store(folder.File("events.db"));
    constexpr int THREADS = 6;
    constexpr int PER_THREAD = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                // Each pair of thread and index is used once, so every event can be told apart
                // later.
                store.Record("analytics", "tap", {{"thread", std::to_string(t)}, {"i", std::to_string(i)}});
                if (i % 50 == 0) store.Count("analytics", "tap"); // readers interleaved with writers
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(store.Count("analytics", "tap"), THREADS * PER_THREAD);
    // The count alone could hide one lost event behind one stored twice. With 6 x 150 = 900
    // distinct pairs, either mistake makes this set smaller than 900.
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& e : store.Events("analytics"))
        seen.emplace(e.params.at("thread"), e.params.at("i"));
    EXPECT_EQ(seen.size(), std::size_t(THREADS * PER_THREAD));
}

// Another process (the sqlite3 tool, a second run) holding the store once stalled every event for the
// 2 s busy timeout and lost the events it kept aside. Now nothing waits: events queue in order and go in
// as soon as the store is free.
TEST(EventStore, AHeldStoreQueuesEventsInOrderAndWritesThemOnceFree) {
    TempFolder folder;
    const std::string path = folder.File("events.db");
    // Held by pointer so that the test can choose the moment the store closes.
    auto store = std::make_unique<EventStore>(path);
    ASSERT_TRUE(store->IsPersistent());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Counts through the second connection, so it sees only what is really in the file. The
    // store's own Count also includes events that still wait.
    auto rows = [&] {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM events", -1, &count, nullptr);
        sqlite3_step(count);
        const int n = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        return n;
    };
    // Takes SQLite's write lock at once rather than at the first write. The store can then still
    // read but not write, until the COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 11; ++i) {
        store->Record("analytics", "tap", {{"i", std::to_string(i)}});
        store->WritePending(); // what each frame does
    }
    // With a busy timeout this would have taken 22 s; queued, it takes microseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(store->PendingCount(), 11u) << "nothing could be written while the store is held";
    EXPECT_EQ(store->Count("analytics", "tap"), 11) << "waiting events are still counted";
    EXPECT_EQ(log.AtLeast(LogLevel::Warning).size(), 1u) << "said once, not per event: " << log.Joined();

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // After a refused write the store may hold off for this long, so the test lets the interval
    // pass before it expects WritePending to succeed.
    std::this_thread::sleep_for(std::chrono::duration<double>(EventStore::RETRY_SECONDS));
    store->WritePending();
    EXPECT_EQ(store->PendingCount(), 0u);
    // Asked of the file itself, since the store would report 11 even if the events were still
    // queued.
    EXPECT_EQ(rows(), 11);
    const auto events = store->Events("analytics");
    ASSERT_EQ(events.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(events[size_t(i)].params.at("i"), std::to_string(i)) << "in the order they were recorded";

    // A store still held when it closes (the quit) says how many it could not write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->Record("analytics", "tap", {{"i", "11"}});
    store->Record("analytics", "tap", {{"i", "12"}});
    // Starts after the two events are recorded, so the single error comes from closing the store.
    LogCapture atQuit;
    store.reset();
    const auto errors = atQuit.AtLeast(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << atQuit.Joined();
    EXPECT_NE(errors[0].message.find("2 events could not be written"), std::string::npos)
        << errors[0].message;
    EXPECT_NE(errors[0].message.find(path), std::string::npos) << errors[0].message;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);

    // Released before the quit, what waits is written by it.
    store = std::make_unique<EventStore>(path);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Queued because the lock is held. Neither a sleep nor a WritePending follows the COMMIT, so
    // only the closing store can write it, without waiting out a retry interval.
    store->Record("analytics", "tap", {{"i", "13"}});
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    store.reset();
    // Eleven from the first round plus this one: the two events reported at the earlier close were
    // not written.
    EXPECT_EQ(rows(), 12);
    sqlite3_close(other);
}

TEST(EventStore, AFileThatCannotBeADatabaseIsReportedAndEventsStayInMemory) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "a-folder");
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a store opens it.
        std::ofstream(folder.File("not-a-db"))
            << "this is not an SQLite database, and it is long enough to tell";
        std::ofstream(folder.File("plain-file")) << "x";
    }
    struct Case {
        const char* name;
        std::string path;
    };
    // Three different failures: the path is a directory, the file has the wrong contents, and the
    // parent is a file, so no folder can be made there.
    const Case cases[] = {
        {"a folder", folder.File("a-folder")},
        {"not a database", folder.File("not-a-db")},
        {"under a plain file", folder.File("plain-file/events.db")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the store touches the path, as the reference for the last check of the
        // round.
        const std::string before = ReadText(c.path);
        LogCapture log;
        EventStore store(c.path);
        EXPECT_FALSE(store.IsPersistent());
        auto errors = log.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << log.Joined();
        EXPECT_NE(errors[0].message.find(c.path), std::string::npos) << errors[0].message;

        store.Record("social", "activate_app");
        store.Record("social", "activate_app", {{"n", 2}});
        // Count and Events behave as they do with a file, so callers need not care which kind of
        // store they have.
        EXPECT_EQ(store.Count("social", "activate_app"), 2);
        auto events = store.Events("social");
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].params, (nlohmann::json{{"n", 2}}));
        EXPECT_EQ(ReadText(c.path), before) << "the file must be left as it was";
    }
}

} // namespace
} // namespace kw
