#pragma once
// The stand-ins' own clock of pending answers: work due after a delay, run on the main thread when the
// frame pumps it. It reads the engine's real time, which headless runs derive from the frame count, so a
// scripted run sees the same latencies every time.
#include <cstdint>
#include <functional>
#include <vector>

namespace kw {

class ServiceTimeline {
  public:
    using Clock = std::function<double()>;
    // Without a clock it reads Time::realtimeSinceStartup.
    explicit ServiceTimeline(Clock now = {});

    // Returns an id for Cancel. A negative or NaN delay counts as none; the work still waits for the next
    // Advance, as an answer of an outside SDK never comes inside the call that asked for it.
    std::uint64_t After(double seconds, std::function<void()> work);
    bool Cancel(std::uint64_t id);
    void CancelAll();

    // Main thread, once per frame: runs the work that is due, earliest first, ties in the order it was
    // added. Work added meanwhile waits for the next call. A task that throws is logged.
    void Advance();

    double Now() const;
    std::size_t Pending() const { return _entries.size(); }

  private:
    struct Entry {
        double due;
        std::uint64_t id;
        std::function<void()> work;
    };
    Clock _now;
    std::vector<Entry> _entries;
    std::uint64_t _nextId = 0;
};

} // namespace kw
