/*
 * Formats each value with to_chars to match the stream's default output and puts it, with its
 * newline, straight into a growable character buffer. The whole buffer then reaches the stream in
 * one write. room makes space before each append, and endLine writes the newline and moves used
 * past it.
 */
#include "core/LineWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <locale>

namespace velmur {

bool LineWriter::formatsLike(const std::ostream& os) {
    // The default flags are taken once from a fresh stream rather than spelled out.
    static const std::ios::fmtflags defaults = std::ostream(nullptr).flags();
    return os.flags() == defaults && os.precision() == 6 && os.width() == 0 &&
           os.getloc() == std::locale::classic();
}

// Growth at least doubles the buffer and leaves 4096 spare characters beyond the request.
void LineWriter::grow(size_t n) { text.resize(std::max(2 * text.size(), used + n + 4096)); }

LineWriter& LineWriter::line(const char* text) { return line(text, std::strlen(text)); }

LineWriter& LineWriter::line(const char* text, size_t length) {
    char* at = room(length + 1);
    std::memcpy(at, text, length);
    return endLine(at + length);
}

// As the stream does: the float widened to double, in the shortest of %f and %e forms with six
// significant digits (%.6g).
LineWriter& LineWriter::fraction(float value) {
    char* at = room(32);
    return endLine(
        std::to_chars(at, at + 31, static_cast<double>(value), std::chars_format::general, 6).ptr);
}

LineWriter& LineWriter::number(long long value) {
    char* at = room(24);
    return endLine(std::to_chars(at, at + 23, value).ptr);
}

LineWriter& LineWriter::number(unsigned long long value) {
    char* at = room(24);
    return endLine(std::to_chars(at, at + 23, value).ptr);
}

bool LineWriter::writeTo(std::ostream& os) {
    os.write(text.data(), static_cast<std::streamsize>(used));
    used = 0;
    return !os.fail();
}

}  // namespace velmur
