#pragma once
// Without a sound card, ALSA prints a screen of its own lines to standard error while SDL probes it; the one
// line that matters ("sound is off" and why) is ours. While one of these exists, ALSA's messages are off.

namespace kw {

class QuietAlsa {
  public:
    QuietAlsa();
    // Back to ALSA's own handler: once a device is open, its messages are worth seeing.
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

  private:
    using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using AlsaSetHandler = int (*)(AlsaErrorHandler);
    void* _lib = nullptr;
    AlsaSetHandler _set = nullptr;
};

} // namespace kw
