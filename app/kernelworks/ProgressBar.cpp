/*
 * Redraws one terminal line in place on standard error, and only when the whole percentage
 * changes, so it can be called after every frame.
 */
#include "app/kernelworks/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace kw {

ProgressBar::ProgressBar() : _enabled(isatty(STDERR_FILENO) != 0) {}

void ProgressBar::Update(double fraction) {
    if (!_enabled) return;
    int percent = int(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (percent == _lastPercent) return;
    _lastPercent = percent;
    const int width = 40;
    // Integer division rounds down: 50 % fills 20 of the 40 cells, 99 % fills 39.
    int filled = percent * width / 100;
    std::fprintf(stderr, "\r[");
    for (int i = 0; i < width; ++i) std::fputc(i < filled ? '#' : '.', stderr);
    std::fprintf(stderr, "] %3d%%", percent);
    std::fflush(stderr);
}

void ProgressBar::Finish() {
    if (_enabled && _lastPercent >= 0) std::fprintf(stderr, "\n");
}

} // namespace kw
