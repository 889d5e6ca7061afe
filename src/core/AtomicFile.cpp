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
      out(temporary, std::ios::out | std::ios::trunc | std::ios::binary) {}

AtomicFile::~AtomicFile() {
    if (out.is_open()) out.close();
    if (!replaced) std::remove(temporary.c_str());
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
    AtomicFile file(name);
    if (!file.isOpen()) {
        error = "cannot write " + file.temporaryName();
        return false;
    }
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
