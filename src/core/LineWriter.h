#pragma once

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
    LineWriter& line(bool flag);
    LineWriter& line(float value);
    LineWriter& line(long long value);
    LineWriter& line(int value) { return line(static_cast<long long>(value)); }
    LineWriter& line(unsigned long long value);
    LineWriter& line(unsigned int value) { return line(static_cast<unsigned long long>(value)); }

    // Writes the lines gathered and forgets them; false when the stream has failed.
    bool writeTo(std::ostream& os);
    bool empty() const { return used == 0; }
    size_t size() const { return used; }

private:
    // Room for n more characters at the end of the text.
    char* room(size_t n);
    LineWriter& endLine(char* end);

    std::vector<char> text;
    size_t used = 0;
};

}  // namespace velmur
