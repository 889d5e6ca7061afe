/*
 * Test helpers for real files. ScratchDirectory makes a unique folder under /tmp, hands out paths
 * inside it, writes files, lists everything below it and removes it all when destroyed. contentOf
 * reads a whole file back as raw bytes.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmur::test {

// A fresh directory, removed with its content.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/velmur-files-XXXXXX";
        // If mkdtemp fails, path stays empty, which tests check first; the trailing slash lets
        // names be appended directly.
        if (mkdtemp(pattern) != nullptr) path = std::string(pattern) + "/";
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        // Owner rights are added back in case a test narrowed the folder's mode; errors are
        // ignored so destruction never throws.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string file(const std::string& name) const { return path + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The temporary stream flushes and closes at the end of this statement, before the path is
        // returned.
        std::ofstream(path + name, std::ios::binary) << bytes;
        return path + name;
    }
    // Every name in the directory and below it, relative to it, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            found.push_back(entry.path().string().substr(path.size()));
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string path;
};

inline std::string contentOf(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // Reads raw bytes, NUL included; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace velmur::test
