#pragma once

namespace velmur {

// The shared libraries of the process, kept loaded until it ends.
//
// Ending the windowing library unloads the GL driver it loaded. Allocations the driver keeps
// would then be reported at exit by the leak checker with no library to name them, so neither
// suppressed as the driver's nor told apart from our own. Kept loaded, they stay named.
class LoadedLibraries {
public:
    // Keeps every library loaded now (call it once a GL context exists); the number kept.
    static int keepUntilExit();
};

}  // namespace velmur
