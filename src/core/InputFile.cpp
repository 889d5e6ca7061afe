/*
 * Opens a file only after stat shows a regular file within a size limit, checks the opened
 * descriptor again with fstat, and then serves its bytes through a private stream buffer that
 * stops at the limit. The buffer counts what it reads, reports progress against the size seen at
 * open, keeps the errno of a failed read, and probes one byte past the limit to notice growth.
 * readRest drains the stream and turns those recorded states into one error line. A successful
 * open must come first, or onProgress does nothing and readRest fails.
 */
#include "core/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmur {

namespace {

// What a file that is not a regular one is, for the refusal.
const char* kindOfNode(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

}  // namespace

// The bytes of an open file, at most `left` of them; one byte more marks the file as overrun.
class InputFile::Buffer : public std::streambuf {
public:
    Buffer(int descriptor, uint64_t limit) : descriptor(descriptor), left(limit) {}
    ~Buffer() override { ::close(descriptor); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    bool overran = false;
    int failure = 0;  // the errno of a failed read
    std::function<void(double)> report;
    uint64_t size = 0;

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // At the limit, one more byte is read only to learn whether the file goes on; that byte is
        // never handed out, and the stream ends here either way.
        if (left == 0) {
            char probe = 0;
            if (readSome(&probe, 1) > 0) overran = true;
            return traits_type::eof();
        }
        // Asks for one 64 KiB block, or less when less of the limit remains: with 100 bytes left,
        // the read asks for 100.
        const ssize_t got = readSome(data, size_t(std::min<uint64_t>(sizeof data, left)));
        // Zero means end of file and a negative count means a failed read, already recorded in
        // failure; both end the stream.
        if (got <= 0) return traits_type::eof();
        left -= uint64_t(got);
        done += uint64_t(got);
        // Capped at 1 because the file may have grown since open: 65536 read of 131072 reports
        // 0.5. A size of 0 skips reporting, so there is no division by zero.
        if (report && size > 0) report(std::min(1.0, double(done) / double(size)));
        setg(data, data, data + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    ssize_t readSome(char* into, size_t count) {
        ssize_t got = 0;
        // Reads interrupted by a signal are retried; any other error's errno is kept for readRest.
        do got = ::read(descriptor, into, count);
        while (got < 0 && errno == EINTR);
        if (got < 0) failure = errno;
        return got;
    }

    int descriptor;
    uint64_t left;
    uint64_t done = 0;
    char data[1 << 16];
};

InputFile::InputFile() : in(nullptr) {}

InputFile::~InputFile() = default;

bool InputFile::open(const std::string& name, uint64_t maxBytes, const std::string& kind,
                     std::string& error) {
    // The stream is detached before the old buffer is destroyed, so it never points at a freed
    // buffer.
    in.rdbuf(nullptr);
    buffer.reset();
    fileName = name;
    fileKind = kind;
    limit = maxBytes;
    bytes = 0;
    wasRefused = false;
    // A refusal marks the file as present but unfit, unlike the cannot-open failures.
    auto refuse = [&](const std::string& reason) {
        wasRefused = true;
        error = name + reason;
        return false;
    };
    // A name with a NUL character would open the file named by its first part.
    struct stat status {};
    if (name.find('\0') != std::string::npos || ::stat(name.c_str(), &status) != 0) {
        error = "cannot open " + name;
        return false;
    }
    // Looked at before opening: opening a device may act on it, a named pipe would wait.
    if (!S_ISREG(status.st_mode))
        return refuse(std::string(" is not a regular file: it is ") + kindOfNode(status.st_mode));
    // Without O_NONBLOCK, a named pipe put in the file's place since would block the open.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = "cannot open " + name;
        return false;
    }
    // The check is repeated on the descriptor because the path may have been replaced between stat
    // and open.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return refuse(std::string(" is not a regular file: it is ") + kindOfNode(status.st_mode));
    }
    bytes = uint64_t(status.st_size);
    // A file of exactly maxBytes is accepted.
    if (bytes > maxBytes) {
        ::close(descriptor);
        return refuse(" is larger than any " + kind + " (" + std::to_string(bytes) +
                      " bytes; the limit is " + std::to_string(maxBytes) + ")");
    }
    // From here the buffer owns the descriptor and closes it. Its limit is maxBytes, not the
    // current size, so a file that grows is read up to the limit.
    buffer = std::make_unique<Buffer>(descriptor, maxBytes);
    in.rdbuf(buffer.get());
    in.clear();
    return true;
}

void InputFile::onProgress(std::function<void(double)> report) {
    if (buffer == nullptr) return;
    buffer->report = std::move(report);
    buffer->size = bytes;
}

bool InputFile::overran() const { return buffer != nullptr && buffer->overran; }

bool InputFile::readRest(std::string& out, std::string& error) {
    if (buffer == nullptr) {
        error = "cannot read " + fileName;
        return false;
    }
    out.reserve(out.size() + size_t(bytes));
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) out.append(chunk, size_t(in.gcount()));
    if (buffer->failure != 0) {
        error = "cannot read " + fileName + ": " + std::strerror(buffer->failure);
        return false;
    }
    if (buffer->overran) {
        error = fileName + " is larger than any " + fileKind + " (it grew past the limit of " +
                std::to_string(limit) + " bytes while it was read)";
        return false;
    }
    return true;
}

bool InputFile::readWhole(const std::string& name, uint64_t maxBytes, const std::string& kind,
                          std::string& out, std::string& error) {
    InputFile file;
    // The local file closes its descriptor on return, whichever step failed.
    return file.open(name, maxBytes, kind, error) && file.readRest(out, error);
}

}  // namespace velmur
