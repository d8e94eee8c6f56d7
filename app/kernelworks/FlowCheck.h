#pragma once
// The flow check: every chosen stage at every chosen object level, each run headless in a process of its
// own for a stretch of game time with steady taps, each one row of where its pieces went; a table on the
// terminal and the rows in a report. It passes when on every row at least MIN_SHARE of the pieces reached
// a goal within their window, none lay stuck at the end and each product made at least MIN_KIND_SHARE of
// the pieces at the goals.
#include "app/kernelworks/CommandLine.h"

namespace kw {

struct FlowCheck {
    static constexpr double DEFAULT_SECONDS = 120;
    static constexpr double TAPS_PER_SECOND = 4;
    static constexpr double MIN_SHARE = 0.9;
    // Each of the store's three products (plain, pink, blue) must make at least this share of the pieces at
    // the goals, or some orders of the store can never be served.
    static constexpr double MIN_KIND_SHARE = 0.15;

    // 0 when every row passes, 1 when a row fails the check, 2 when a run could not be made.
    static int Run(const CommandLine& opt);
};

} // namespace kw
