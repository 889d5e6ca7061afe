#pragma once

#include <string>

namespace velmur {

// The one platform-dependent piece of the application frame: where the running program lives.
class ExecutablePath {
public:
    // Full file name of the running executable; empty when the system does not tell.
    static std::string fullPath();

    // The directory part of a file name, up to and including its last separator ("/" or "\"),
    // with every "\" turned into "/"; empty when the name has no separator.
    static std::string directoryOf(const std::string& fileName);
};

}  // namespace velmur
