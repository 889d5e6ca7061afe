// Expands the includes of any text. The input holds the text and the files it may include,
// separated by a line "--": the parts after the first are written as the files a, b and c of a
// temporary directory before each run.
#include "parser/Preprocessor.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "NullOutput.h"

namespace {

const char* const fileNames[] = {"a", "b", "c"};
// Each directive may multiply the text it includes; a few keep every expansion small, while the
// files still include each other, themselves, and missing or odd names.
constexpr int maxDirectives = 8;

// A plain array: the clean-up at exit must not outlive it.
char directoryName[] = "/tmp/velmur-fuzz-include-XXXXXX";

std::string directory() { return directoryName; }

void removeFiles() {
    for (const char* name : fileNames) std::remove((directory() + "/" + name).c_str());
    rmdir(directoryName);
}

int makeDirectory() {
    if (!mkdtemp(directoryName)) std::abort();
    return std::atexit(removeFiles);
}

std::vector<std::string> split(const std::string& input) {
    const std::string separator = "\n--\n";
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t found; (found = input.find(separator, start)) != std::string::npos;) {
        parts.push_back(input.substr(start, found - start));
        start = found + separator.size();
    }
    parts.push_back(input.substr(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    static const int created = makeDirectory();
    (void)created;

    std::string input(reinterpret_cast<const char*>(data), size);
    // Names must stay inside the directory: no path leads to a device or a large file.
    for (char& c : input)
        if (c == '/') c = '_';
    int directives = 0;
    for (size_t at = input.find("#include"); at != std::string::npos;
         at = input.find("#include", at + 1))
        if (++directives > maxDirectives) return -1;

    const std::vector<std::string> parts = split(input);
    for (size_t i = 0; i < 3; ++i) {
        const std::string path = directory() + "/" + fileNames[i];
        if (i + 1 < parts.size())
            std::ofstream(path, std::ios::binary) << parts[i + 1];
        else
            std::remove(path.c_str());
    }

    velmur::Preprocessor preprocessor;
    preprocessor.directory = directory();
    preprocessor.setSource(parts[0]);
    std::string out;
    (void)preprocessor.process(out);
    return 0;
}
