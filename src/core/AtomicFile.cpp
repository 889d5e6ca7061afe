#include "core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace velmur {

namespace {

bool syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

AtomicFile::AtomicFile(std::string name)
    : finalName(std::move(name)),
      temporary(finalName + ".tmp"),
      out(temporary, std::ios::out | std::ios::trunc | std::ios::binary),
      created(out.is_open()) {}

AtomicFile::~AtomicFile() {
    if (out.is_open()) out.close();
    // What stands at NAME.tmp when it could not be opened is not ours to remove.
    if (created && !replaced) std::remove(temporary.c_str());
}

bool AtomicFile::finish() {
    if (finished) return true;
    if (!out.is_open()) return false;
    out.close();
    // Renamed over the old file before its bytes reach the disk, a crash of the system could
    // leave the file empty.
    if (out.fail() || !syncPath(temporary, O_RDONLY)) return false;
    finished = true;
    return true;
}

bool AtomicFile::replace() {
    if (!finished || replaced) return replaced;
    if (std::rename(temporary.c_str(), finalName.c_str()) != 0) return false;
    replaced = true;
    // The rename itself lives in the folder: without this a crash could bring the old file back.
    (void)syncPath(folderOf(finalName), O_RDONLY | O_DIRECTORY);
    return true;
}

bool AtomicFile::writeWhole(const std::string& name, const std::string& bytes, std::string& error) {
    return writeWhole(name, bytes.data(), bytes.size(), error);
}

bool AtomicFile::writeWhole(const std::string& name, const void* bytes, size_t size,
                            std::string& error) {
    AtomicFile file(name);
    file.stream().write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // Not opened (no such directory, no right to write there) or not written whole.
    if (!file.finish()) {
        error = "cannot write " + name;
        return false;
    }
    if (!file.replace()) {
        error = "cannot replace " + name;
        return false;
    }
    return true;
}

}  // namespace velmur
