// Lines written in one go must hold the very bytes the stream would have written line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "core/LineWriter.h"

namespace velmur::test {
namespace {

// Buffers one float line, then writes it out, so its bytes can be compared with the stream's own
// formatting.
std::string throughWriter(float value) {
    std::ostringstream os;
    LineWriter lines;
    lines.line(value);
    EXPECT_TRUE(lines.writeTo(os));
    return os.str();
}

std::string throughStream(float value) {
    std::ostringstream os;
    os << value << '\n';
    return os.str();
}

TEST(LineWriter, FloatsAreWrittenAsTheStreamWritesThem) {
    const float inf = std::numeric_limits<float>::infinity();
    // The cases sit at edges of the default format: 999999 against 1e6, where six significant
    // digits switch to an exponent, plus denormals, the largest float, signed zero, infinities and
    // NaN.
    const float cases[] = {0.0f,     -0.0f,         1.0f,        -4.0f,  0.5f,       0.1f,
                           1.0f / 3, 123456.0f,     999999.0f,   1e6f,   1234567.0f, 1e-5f,
                           1e-4f,    0.0001234f,    3.4e38f,     1e-45f, -2.5e-7f,   inf,
                           -inf,     std::nanf(""), 0.70710677f, 16.0f,  -128.0f,    65536.0f};
    for (float value : cases) EXPECT_EQ(throughWriter(value), throughStream(value)) << value;

    // Any bit pattern at all.
    std::mt19937 random(7);
    for (int n = 0; n < 200000; ++n) {
        const std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(throughWriter(value), throughStream(value)) << bits;
    }
}

TEST(LineWriter, TextAndIntegersAreWholeLines) {
    std::ostringstream os;
    LineWriter lines;
    // line returns the writer, so calls chain.
    lines.line("Triangle").line(-42).line(7u).line(static_cast<long long>(-9000000000LL));
    lines.line(static_cast<unsigned long long>(18446744073709551615ULL));
    // Bools come out as 1 and 0, as a stream without boolalpha writes them.
    lines.line(true).line(false).line(0).line(9).line(10).line(-1).line(std::string("No"));
    EXPECT_FALSE(lines.empty());
    EXPECT_TRUE(lines.writeTo(os));
    // writeTo empties the buffer once it has written.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(os.str(),
              "Triangle\n-42\n7\n-9000000000\n18446744073709551615\n1\n0\n0\n9\n10\n-1\nNo\n");
}

TEST(LineWriter, OnlyStreamsWithTheDefaultFormatAreFormattedAlike) {
    std::ostringstream plain;
    // Only default flags and precision match; showpos, precision 9 and fixed each change the
    // output, so each is rejected.
    EXPECT_TRUE(LineWriter::formatsLike(plain));
    std::ostringstream signs;
    signs << std::showpos;
    EXPECT_FALSE(LineWriter::formatsLike(signs));
    std::ostringstream precise;
    precise.precision(9);
    EXPECT_FALSE(LineWriter::formatsLike(precise));
    std::ostringstream fixed;
    fixed << std::fixed;
    EXPECT_FALSE(LineWriter::formatsLike(fixed));
}

TEST(LineWriter, AFailedStreamIsReported) {
    std::ostringstream os;
    os.setstate(std::ios::badbit);
    LineWriter lines;
    EXPECT_FALSE(lines.line("lost").writeTo(os));
    // Even a failed write empties the buffer.
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace velmur::test
