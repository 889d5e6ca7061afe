#include "core/LineWriter.h"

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

LineWriter& LineWriter::line(const char* text) {
    this->text.append(text);
    this->text.push_back('\n');
    return *this;
}

// As the stream does: the float widened to double, in the shortest of %f and %e forms with six
// significant digits (%.6g).
LineWriter& LineWriter::line(float value) {
    // Whole numbers below a million, most of what a building holds, print as integers.
    if (std::fabs(value) < 1e6f && value == std::trunc(value) &&
        (value != 0.0f || !std::signbit(value)))
        return line(static_cast<long long>(value));
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                      std::chars_format::general, 6);
    text.append(digits, result.ptr);
    text.push_back('\n');
    return *this;
}

LineWriter& LineWriter::line(long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
    text.push_back('\n');
    return *this;
}

LineWriter& LineWriter::line(unsigned long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
    text.push_back('\n');
    return *this;
}

bool LineWriter::writeTo(std::ostream& os) {
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    return !os.fail();
}

}  // namespace velmur
