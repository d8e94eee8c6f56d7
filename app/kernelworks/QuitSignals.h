#pragma once
// SIGTERM, SIGINT and SIGHUP ask the game to quit the way its own quit does (with its save and its
// play-time report): the handler only notes the signal, and the frame loop acts on it between frames.
namespace kw {

class QuitSignals {
  public:
    // Installs the handlers; a second signal of the same kind ends the process at once, as usual.
    static void Install();
    // The signal that asked to quit, or 0.
    static int Pending();
    // Forgets a pending signal (tests, and a runner that has acted on it).
    static void Clear();
};

} // namespace kw
