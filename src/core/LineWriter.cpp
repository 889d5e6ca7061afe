#include "core/LineWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>

namespace velmur {

bool LineWriter::formatsLike(const std::ostream& os) {
    static const std::ios::fmtflags defaults = std::ostream(nullptr).flags();
    return os.flags() == defaults && os.precision() == 6 && os.width() == 0 &&
           os.getloc() == std::locale::classic();
}

char* LineWriter::room(size_t n) {
    if (used + n > text.size()) text.resize(std::max(2 * text.size(), used + n + 4096));
    return text.data() + used;
}

LineWriter& LineWriter::endLine(char* end) {
    *end++ = '\n';
    used = static_cast<size_t>(end - text.data());
    return *this;
}

LineWriter& LineWriter::line(const char* text) { return line(text, std::strlen(text)); }

LineWriter& LineWriter::line(const char* text, size_t length) {
    char* at = room(length + 1);
    std::memcpy(at, text, length);
    return endLine(at + length);
}

LineWriter& LineWriter::line(bool flag) {
    char* at = room(2);
    *at = flag ? '1' : '0';
    return endLine(at + 1);
}

// As the stream does: the float widened to double, in the shortest of %f and %e forms with six
// significant digits (%.6g).
LineWriter& LineWriter::line(float value) {
    // Whole numbers below a million, most of what a building holds, print as integers.
    if (std::fabs(value) < 1e6f) {
        const auto whole = static_cast<long long>(value);
        if (static_cast<float>(whole) == value && (whole != 0 || !std::signbit(value)))
            return line(whole);
    }
    char* at = room(32);
    return endLine(
        std::to_chars(at, at + 31, static_cast<double>(value), std::chars_format::general, 6).ptr);
}

LineWriter& LineWriter::line(long long value) {
    char* at = room(24);
    if (value >= 0 && value < 10) {
        *at = static_cast<char>('0' + value);
        return endLine(at + 1);
    }
    return endLine(std::to_chars(at, at + 23, value).ptr);
}

LineWriter& LineWriter::line(unsigned long long value) {
    char* at = room(24);
    return endLine(std::to_chars(at, at + 23, value).ptr);
}

bool LineWriter::writeTo(std::ostream& os) {
    os.write(text.data(), static_cast<std::streamsize>(used));
    used = 0;
    return !os.fail();
}

}  // namespace velmur
