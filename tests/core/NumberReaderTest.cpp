// Reading a float through the fast path must take the same characters, give the same value and
// leave the same state as reading it with >>, on well-formed and ill-formed text alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "core/NumberReader.h"

namespace velmur::test {
namespace {

// The result of one text: both floats' bit patterns folded into one number, the stream state
// afterwards, and the text left unread.
struct Reading {
    std::uint32_t bits = 0;
    std::ios::iostate state = std::ios::goodbit;
    std::string rest;
};

template <class Read>
Reading readTwice(const std::string& text, Read read) {
    std::istringstream in(text);
    // Both targets start at a nonzero value, so a reader that leaves a target untouched on failure
    // and one that writes to it give different bits.
    float a = 42.0f, b = 42.0f;
    read(in, a);
    read(in, b);
    Reading r;
    std::uint32_t ab[2];
    // Bit patterns are compared rather than floats, so -0 and 0 differ, and NaN results can still
    // compare equal.
    std::memcpy(&ab[0], &a, 4);
    std::memcpy(&ab[1], &b, 4);
    // Combines the two reads in order: a * 31 + b, wrapping in 32 bits, differs from b * 31 + a,
    // so swapped values show.
    r.bits = ab[0] * 31u + ab[1];
    r.state = in.rdstate();
    // The state must be cleared first, or getline on a failed stream would read nothing; reading
    // up to '\0' takes all the remaining text.
    in.clear();
    std::getline(in, r.rest, '\0');
    return r;
}

void expectSameAsStream(const std::string& text) {
    const Reading fast = readTwice(text, [](std::istream& in, float& v) { readFloat(in, v); });
    const Reading slow = readTwice(text, [](std::istream& in, float& v) { in >> v; });
    EXPECT_EQ(fast.bits, slow.bits) << "[" << text << "]";
    EXPECT_EQ(fast.state, slow.state) << "[" << text << "]";
    EXPECT_EQ(fast.rest, slow.rest) << "[" << text << "]";
}

TEST(NumberReader, ReadsAsTheStreamReads) {
    const char* cases[] = {"0\n1\n",
                           "-4\n-3\n",
                           "0.5 0.25",
                           "  \t\n7",
                           "",
                           "   ",
                           "1e5 2E-3",
                           "1e 2",
                           "1e+ 5",
                           ".5 5.",
                           ". 5",
                           "- 5",
                           "+5 +.5",
                           "1.2.3",
                           "12abc",
                           "abc",
                           "1e40 -1e40",
                           "1e-50 5",
                           "-0 0",
                           "nan inf",
                           "0x10 5",
                           "00012 000.5",
                           "0.70710677",
                           "123456789012345678 1",
                           "3.4028235e38 3.5e38",
                           "1e-45 1.4e-45",
                           "--5",
                           "5-",
                           "1e5e5",
                           "9999999999999999999999999999999999999999 1"};
    for (const char* text : cases) expectSameAsStream(text);
}

TEST(NumberReader, ReadsRandomTextAsTheStreamReads) {
    const std::string alphabet = "0123456789012345.-+eE \n\tx";
    // A fixed seed makes the 30000 texts repeatable. Lengths run from 0 to 13, and digits 0 to 5
    // appear twice in the alphabet, so they are drawn twice as often.
    std::mt19937 random(5);
    for (int n = 0; n < 30000; ++n) {
        std::string text;
        const int length = static_cast<int>(random() % 14);
        for (int k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
        expectSameAsStream(text);
        // Stops at the first mismatch so one fault does not print thousands of messages.
        if (HasFailure()) return;
    }
}

TEST(NumberReader, StreamsSetOtherwiseReadThroughTheStream) {
    std::istringstream in("  5 7");
    in >> std::noskipws;
    float value = 1.0f;
    readFloat(in, value);
    EXPECT_TRUE(in.fail());
    std::istringstream failed("5");
    // A stream that has already failed must stay failed after readFloat.
    failed.setstate(std::ios::failbit);
    readFloat(failed, value);
    EXPECT_TRUE(failed.fail());
}

}  // namespace
}  // namespace velmur::test
