#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>

namespace velmur {

// A file opened to be read whole. Opening refuses, with one line that names the file and says
// why, what could never be read whole: anything but a regular file (a device such as /dev/zero
// never ends, a named pipe waits for a writer, a directory holds no bytes) and a file larger
// than the limit its format sets. Reads stop at that limit too, should the file grow meanwhile,
// so a reader never holds more than the limit of its format.
class InputFile {
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens name for reading; kind names the files of its format in a refusal ("MagicaVoxel
    // file"). False with one line in error: "cannot open NAME" when there is no such file to
    // open, else the reason the file is refused.
    [[nodiscard]] bool open(const std::string& name, uint64_t maxBytes, const std::string& kind,
                            std::string& error);
    // After a failed open: the file is there, but is not one to read whole.
    bool refused() const { return wasRefused; }
    // The file's size when it was opened.
    uint64_t size() const { return bytes; }

    // After open: report is told the share of the file read, from 0 to 1, after each block
    // of it is read.
    void onProgress(std::function<void(double)> report);

    // The file from where the last read stopped; it ends at the file's end or at the limit.
    std::istream& stream() { return in; }
    // The file held more than the limit: reading stopped there.
    bool overran() const;
    // Appends the rest of the file to out; false with one line in error when it could not be
    // read, or held more than the limit.
    [[nodiscard]] bool readRest(std::string& out, std::string& error);

    // open, then readRest.
    [[nodiscard]] static bool readWhole(const std::string& name, uint64_t maxBytes,
                                        const std::string& kind, std::string& out,
                                        std::string& error);

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer;
    std::istream in;
    std::string fileName;
    std::string fileKind;
    uint64_t limit = 0;
    uint64_t bytes = 0;
    bool wasRefused = false;
};

}  // namespace velmur
