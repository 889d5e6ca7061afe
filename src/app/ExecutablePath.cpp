/*
 * Finds the running executable through the Linux /proc/self/exe link and takes the directory part
 * of a file name.
 */
#include "app/ExecutablePath.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace velmur {

std::string ExecutablePath::fullPath() {
    // readlink does not terminate the text and truncates silently: grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        // A length equal to the buffer size may mean truncation, so only a shorter result is
        // accepted. For example, a 300-byte path fills 256 bytes, the buffer grows to 512, and 300
        // < 512 returns it.
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutablePath::directoryOf(const std::string& fileName) {
    size_t last = fileName.find_last_of("/\\");
    if (last == std::string::npos) return std::string();
    std::string directory = fileName.substr(0, last + 1);
    std::replace(directory.begin(), directory.end(), '\\', '/');
    return directory;
}

}  // namespace velmur
