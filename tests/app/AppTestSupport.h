#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmur::test {

// A fresh directory, removed with everything in it when the object goes.
class TempDirectory {
public:
    TempDirectory() {
        char pattern[] = "/tmp/velmur-app-XXXXXX";
        if (mkdtemp(pattern) != nullptr) root = pattern;
    }
    ~TempDirectory() {
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // The directory with a trailing "/", as the application keeps directories.
    std::string dir() const { return root + "/"; }
    // Writes a file below the directory, creating its folders; returns its full name.
    std::string write(const std::string& name, const std::string& text) const {
        std::filesystem::path file = root + "/" + name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string mkdir(const std::string& name) const {
        std::filesystem::create_directories(root + "/" + name);
        return root + "/" + name + "/";
    }

private:
    std::string root;
};

inline std::vector<std::string> readLines(const std::string& fileName) {
    std::vector<std::string> lines;
    std::ifstream in(fileName);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Captures what reaches file descriptor 1 (C printf, and std::cout while it writes to the
// console), for lines that bypass std::cout's buffer; or another descriptor (2: the sanitizers'
// reports).
class StdoutCapture {
public:
    explicit StdoutCapture(int descriptor = 1) : descriptor(descriptor) {
        std::fflush(stdout);
        saved = dup(descriptor);
        char pattern[] = "/tmp/velmur-stdout-XXXXXX";
        int fd = mkstemp(pattern);
        fileName = pattern;
        dup2(fd, descriptor);
        close(fd);
    }
    ~StdoutCapture() {
        restore();
        std::remove(fileName.c_str());
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string str() {
        std::fflush(stdout);
        std::ifstream in(fileName);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void restore() {
        if (saved < 0) return;
        std::fflush(stdout);
        dup2(saved, descriptor);
        close(saved);
        saved = -1;
    }

private:
    int descriptor;
    int saved = -1;
    std::string fileName;
};

}  // namespace velmur::test
