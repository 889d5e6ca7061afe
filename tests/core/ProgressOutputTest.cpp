// The counting stream buffer: every byte passed on, the count told once a step.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/ProgressOutput.h"

namespace velmur {

TEST(ProgressOutputTest, PassesEveryByteOnAndTellsTheCountEachStep) {
    std::ostringstream target;
    std::vector<uint64_t> told;
    ProgressOutput counter(
        target.rdbuf(), [&](uint64_t n) { told.push_back(n); }, 10);
    std::ostream out(&counter);
    out << "abc";                               // 3: nothing told yet
    out << std::string(20, 'x');                // 23: told once
    for (int i = 0; i < 12; ++i) out.put('y');  // 35: told at 33
    out.flush();
    EXPECT_EQ(target.str(), "abc" + std::string(20, 'x') + std::string(12, 'y'));
    EXPECT_EQ(counter.written(), 35u);
    EXPECT_EQ(told, (std::vector<uint64_t>{23, 33}));
}

// A target that refuses bytes makes the stream fail, as a full disk would.
TEST(ProgressOutputTest, ATargetThatRefusesMakesTheStreamFail) {
    struct Full : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } full;
    ProgressOutput counter(&full, nullptr);
    std::ostream out(&counter);
    out << "lost";
    EXPECT_FALSE(out.good());
    EXPECT_EQ(counter.written(), 0u);
}

}  // namespace velmur
