#pragma once

#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace velmur {

// Whole lines gathered in memory and written to a stream in one go, numbers formatted exactly as
// the stream formats them with its default settings. A record of many short lines then costs one
// write, rather than one write and one flush per line.
class LineWriter {
public:
    // Whether os formats numbers as this class does: default flags, precision 6, no width, the
    // classic locale. When it does not, the caller writes through the stream itself.
    static bool formatsLike(const std::ostream& os);

    LineWriter& line(const char* text);
    LineWriter& line(const char* text, size_t length);
    LineWriter& line(const std::string& text) { return line(text.data(), text.size()); }
    // "1" or "0".
    LineWriter& line(bool flag) { return digit(flag ? 1 : 0); }
    LineWriter& line(float value) {
        // Whole numbers below a million, most of what a building holds, print as integers.
        if (std::fabs(value) < 1e6f) {
            const auto whole = static_cast<int>(value);
            if (static_cast<float>(whole) == value && (whole != 0 || !std::signbit(value)))
                return line(whole);
        }
        return fraction(value);
    }
    LineWriter& line(long long value) {
        return value >= 0 && value < 10 ? digit(static_cast<int>(value)) : number(value);
    }
    LineWriter& line(int value) { return line(static_cast<long long>(value)); }
    LineWriter& line(unsigned long long value) {
        return value < 10 ? digit(static_cast<int>(value)) : number(value);
    }
    LineWriter& line(unsigned int value) { return line(static_cast<unsigned long long>(value)); }

    // Writes the lines gathered and forgets them; false when the stream has failed.
    bool writeTo(std::ostream& os);
    bool empty() const { return used == 0; }
    size_t size() const { return used; }

private:
    // Room for n more characters at the end of the text.
    char* room(size_t n) {
        if (used + n > text.size()) grow(n);
        return text.data() + used;
    }
    void grow(size_t n);
    LineWriter& endLine(char* end) {
        *end++ = '\n';
        used = static_cast<size_t>(end - text.data());
        return *this;
    }
    LineWriter& digit(int value) {
        char* at = room(2);
        *at = static_cast<char>('0' + value);
        return endLine(at + 1);
    }
    LineWriter& number(long long value);
    LineWriter& number(unsigned long long value);
    LineWriter& fraction(float value);

    std::vector<char> text;
    size_t used = 0;
};

}  // namespace velmur
