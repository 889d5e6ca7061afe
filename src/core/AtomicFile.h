#pragma once

#include <fstream>
#include <string>

namespace velmur {

// A file replaced whole or not at all: written beside its final name (NAME.tmp), put on the disk,
// renamed over NAME, and the rename put on the disk with its folder. A crash of the program or
// of the system at any moment leaves either the previous file or the new one, never a part of
// it. The temporary file is removed when the replacement does not happen.
class AtomicFile {
public:
    // Opens NAME.tmp for writing; isOpen tells whether it could be.
    explicit AtomicFile(std::string name);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return out.is_open(); }
    std::ostream& stream() { return out; }
    const std::string& name() const { return finalName; }
    const std::string& temporaryName() const { return temporary; }

    // Closes the temporary file and puts it on the disk; false when any write failed.
    [[nodiscard]] bool finish();
    // Renames the finished file over NAME and puts the rename on the disk; false when the
    // rename failed (NAME is then as it was).
    [[nodiscard]] bool replace();
    // finish, then replace.
    [[nodiscard]] bool commit() { return finish() && replace(); }

    // The whole of bytes as NAME; false, with one line in error, when it could not be written
    // ("cannot write NAME") or could not replace the file ("cannot replace NAME"). Nothing is
    // left of the attempt: NAME is as it was, and no NAME.tmp remains.
    [[nodiscard]] static bool writeWhole(const std::string& name, const std::string& bytes,
                                         std::string& error);
    [[nodiscard]] static bool writeWhole(const std::string& name, const void* bytes, size_t size,
                                         std::string& error);

private:
    std::string finalName;
    std::string temporary;
    std::ofstream out;
    bool created = false;
    bool finished = false;
    bool replaced = false;
};

}  // namespace velmur
