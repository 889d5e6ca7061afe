#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace velmur::test {

// Redirects std::cout into a buffer for as long as it lives, so tests can check log lines.
class CoutCapture {
public:
    CoutCapture() : previous(std::cout.rdbuf(buffer.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(previous); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string str() const { return buffer.str(); }
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const { return str().find(text) != std::string::npos; }
    void clear() { buffer.str(""); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

}  // namespace velmur::test
