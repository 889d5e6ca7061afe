#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/LineWriter.h"
#include "core/TextOutput.h"

namespace velmur {
namespace {

// What is written through the stream, formatted and raw, comes back whole and in order, formatted
// as a string stream formats it; a take leaves the stream empty for the next text.
TEST(TextOutput, TakesWhatWasWrittenAndStartsAgain) {
    TextOutput out(4);
    std::ostringstream reference;
    EXPECT_TRUE(LineWriter::formatsLike(out));
    const std::string record(70000, 'x');
    for (std::ostream* os :
         {static_cast<std::ostream*>(&out), static_cast<std::ostream*>(&reference)}) {
        *os << "Shape\n" << 12 << '\n' << -0.5f << '\n' << 1e7f << '\n';
        os->write(record.data(), static_cast<std::streamsize>(record.size()));
        *os << true << '\n';
    }
    EXPECT_EQ(out.take(), reference.str());
    out << 3 << '\n';
    EXPECT_EQ(out.take(), "3\n");
    EXPECT_EQ(out.take(), "");
}

}  // namespace
}  // namespace velmur
