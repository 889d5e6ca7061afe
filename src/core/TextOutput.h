#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

namespace velmur {

// An output stream that appends to a string and hands it over without a copy. Texts kept from
// save to save are written through it once: no growth by doubling as in a string stream, and no
// second copy when the text is taken.
class TextOutput : public std::ostream {
public:
    // expected: the length the text is likely to reach, reserved at once.
    explicit TextOutput(size_t expected = 0);

    // The text written so far; the stream starts again empty.
    std::string take();

private:
    class Buffer : public std::streambuf {
    public:
        std::string text;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
    };
    Buffer buffer;
};

}  // namespace velmur
