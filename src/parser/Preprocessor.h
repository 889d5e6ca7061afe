#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/Object.h"

namespace velmur {

// Expands #include "file" directives in a text, with files read from `directory`. Included texts
// are scanned for directives of their own; a file that is already being included further up the
// chain is refused, so a text that includes itself cannot expand without end.
class Preprocessor : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    void setSource(const std::string& text) { source = text; }
    // Replaces `out` with the expanded source; false (and `out` partly expanded) on a bad or
    // missing include.
    [[nodiscard]] bool process(std::string& out);
    // Reads directory + "/" + fileName and inserts it at `position` of the output.
    [[nodiscard]] bool processInclude(const std::string& fileName);
    // Appends the lines of a regular file of at most maxTextFileBytes; false, with one line on
    // the log, for a file that is missing or refused.
    [[nodiscard]] bool getStringFromFile(std::string& fileName, std::string& out);

    std::string directory;

private:
    // A file whose text is being scanned: it spans the output up to `end` (exclusive).
    struct Inclusion {
        std::string file;
        size_t end;
    };
    std::string identify(const std::string& path) const;

    std::string source;
    std::string* output = nullptr;
    size_t position = 0;
    bool refusedFile = false;  // the last file read was there but refused
    std::vector<Inclusion> chain;
};

}  // namespace velmur
