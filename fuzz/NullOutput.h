#pragma once

#include <iostream>
#include <streambuf>

namespace velmur::fuzz {

// Swallows std::cout for the life of the fuzzer: the log lines are formatted but not kept.
class NullOutput : public std::streambuf {
public:
    NullOutput() : previous(std::cout.rdbuf(this)) {}
    ~NullOutput() override { std::cout.rdbuf(previous); }

protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }

private:
    std::streambuf* previous;
};

}  // namespace velmur::fuzz
