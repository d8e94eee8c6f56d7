#include "app/kernelworks/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace kw {

namespace {
// Written only by the handler, read by the main thread: the one thing a handler may safely do.
volatile std::sig_atomic_t g_pending = 0;

extern "C" void NoteQuitSignal(int signal) {
    g_pending = signal;
}
} // namespace

void QuitSignals::Install() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = NoteQuitSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND: if the quit itself hangs, the same signal again ends the process. No SA_RESTART: a
        // call that waits (an open of a FIFO somewhere) is ended by the signal, so the quit is not held up.
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

int QuitSignals::Pending() {
    return g_pending;
}

void QuitSignals::Clear() {
    g_pending = 0;
}

} // namespace kw
