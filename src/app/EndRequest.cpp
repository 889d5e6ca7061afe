#include "app/EndRequest.h"

#include <csignal>
#include <initializer_list>

namespace velmur {

namespace {

// Only a lock-free atomic flag may be written from a signal handler.
volatile std::sig_atomic_t receivedSignal = 0;

void onSignal(int signal) { receivedSignal = signal; }

}  // namespace

void EndRequest::install() {
    receivedSignal = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on; the default comes back for a second signal.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool EndRequest::requested() { return receivedSignal != 0; }

int EndRequest::signalNumber() { return receivedSignal; }

}  // namespace velmur
