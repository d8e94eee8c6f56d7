#pragma once
// A one-line progress bar for long headless runs; silent when standard error is not a terminal.
namespace kw {

class ProgressBar {
public:
    ProgressBar();
    void Update(double fraction);
    void Finish();

private:
    bool _enabled;
    int _lastPercent = -1;
};

} // namespace kw
