#pragma once

namespace velmur {

// Termination signals (SIGINT, SIGTERM, SIGHUP) turned into a request to end the main loop, so
// that the program releases what it holds and closes its log as when its window is closed. A
// second signal of the same kind ends the process at once.
class EndRequest {
public:
    // Installs the handlers; the request is cleared.
    static void install();
    static bool requested();
    // The signal that asked, or 0.
    static int signalNumber();
};

}  // namespace velmur
